#pragma once

#include <Models/Session.h>
#include <QMenu>

namespace velmo::app {

class AppModel;

// The review's "More actions" for a session that is not live: edit, duplicate, copy the
// transcript (only when one is stored), export in each format, and delete after asking.
class ReviewActionsMenu : public QMenu {
    Q_OBJECT

public:
    ReviewActionsMenu(AppModel& model, const core::Session& session, bool hasTranscript,
                      QWidget* parent = nullptr);

    QAction* editAction() const { return edit_; }
    QAction* duplicateAction() const { return duplicate_; }
    QAction* copyTranscriptAction() const { return copyTranscript_; }
    QMenu* exportMenu() const { return export_; }
    QAction* deleteAction() const { return delete_; }

signals:
    // "Delete…": the page asks first.
    void deleteRequested();

private:
    QAction* edit_;
    QAction* duplicate_;
    QAction* copyTranscript_;
    QMenu* export_;
    QAction* delete_;
};

} // namespace velmo::app
