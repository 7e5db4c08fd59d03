#pragma once

#include <Models/Session.h>
#include <QList>
#include <QWidget>

class QPushButton;

namespace velmo::app {

class AppModel;
class LineLimitedLabel;
class TextLabel;

// The review's details: a card of labelled rows (type, company, role, language, answers,
// transcript), the session's long texts under their titles cut at 14 lines, and "Edit session…"
// unless the session is live.
class DetailsTab : public QWidget {
    Q_OBJECT

public:
    static constexpr int longFieldLines = 14;
    static constexpr qreal labelWidth = 110;

    DetailsTab(AppModel& model, const core::Session& session, bool isLive, QWidget* parent = nullptr);

    // The labels and values of the rows, in order.
    const QList<TextLabel*>& rowLabels() const { return labels_; }
    const QList<TextLabel*>& rowValues() const { return values_; }
    // The titles and texts of the long fields, in order.
    const QList<TextLabel*>& fieldTitles() const { return fieldTitles_; }
    const QList<LineLimitedLabel*>& fieldTexts() const { return fieldTexts_; }
    // Absent while live.
    QPushButton* editButton() const { return edit_; }

private:
    QList<TextLabel*> labels_;
    QList<TextLabel*> values_;
    QList<TextLabel*> fieldTitles_;
    QList<LineLimitedLabel*> fieldTexts_;
    QPushButton* edit_ = nullptr;
};

} // namespace velmo::app
