#pragma once

#include "Components/ConfirmationDialog.h"
#include "Screens/Review/ReviewData.h"
#include "Screens/Review/ReviewTab.h"

#include <Models/Session.h>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace velmo::app {

class SegmentedPicker;

class AppModel;
class ReviewHeader;

// The page of one session: ready, live or ended. A header with its actions, the tab selector and
// the selected tab: notes, transcript, answers or details. Stored segments and answers are read
// once per data revision of the model; while the session is live the transcript and answers
// follow the live session change by change.
class SessionReviewView : public QWidget {
    Q_OBJECT

public:
    using Tab = ReviewTab;
    static constexpr int tabBarMaxWidth = 420;
    static constexpr int contentMaxWidth = 760;

    SessionReviewView(AppModel& model, core::Session session, Tab tab = Tab::transcript,
                      QWidget* parent = nullptr);

    const core::Session& session() const { return session_; }
    bool isLive() const;
    Tab tab() const { return tab_; }
    void setTab(Tab tab);

    ReviewHeader* header() const { return header_; }
    SegmentedPicker* tabPicker() const { return tabPicker_; }
    // The widget of the selected tab: a NotesTab, TranscriptTab, AnswersTab or DetailsTab.
    QWidget* tabContent() const { return tabWidget_; }
    // Open while the user is asked whether to delete the session.
    ConfirmationDialog* deleteConfirmation() const { return confirmation_; }

signals:
    // "End session" was pressed; whoever runs live sessions ends this one.
    void endRequested();

private:
    void refresh();
    void rebuildHeader();
    void rebuildContent();
    QWidget* makeContent();
    void followLive();
    void confirmDelete();

    AppModel& model_;
    core::Session session_;
    Tab tab_;
    ReviewData data_;
    QVBoxLayout* column_;
    ReviewHeader* header_ = nullptr;
    SegmentedPicker* tabPicker_;
    // The slot under the divider: the transcript itself, or a scroll area around another tab.
    QWidget* content_ = nullptr;
    QWidget* tabWidget_ = nullptr;
    QPointer<ConfirmationDialog> confirmation_;
    QMetaObject::Connection liveSession_;
};

} // namespace velmo::app
