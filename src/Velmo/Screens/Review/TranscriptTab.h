#pragma once

#include <QList>
#include <QWidget>
#include <Transcript/TranscriptTurn.h>

class QListView;
class QStackedLayout;

namespace velmo::core {
class LiveState;
}

namespace velmo::app {

class EmptyStateView;
class TranscriptRowDelegate;
class TranscriptSelection;
class TranscriptTurnsModel;

// The review's transcript: the turns as a list of which only the visible rows are drawn, scrolled
// by the list itself, or the empty state of the moment ("Listening…" while live, "No transcript"
// after). While live it follows the session's turns one change at a time.
class TranscriptTab : public QWidget {
    Q_OBJECT

public:
    // The stored turns of a session that is not live.
    TranscriptTab(QList<core::TranscriptTurn> turns, bool savesTranscript, QWidget* parent = nullptr);
    TranscriptTab(const core::LiveState& live, QWidget* parent = nullptr);

    QListView* listView() const { return list_; }
    TranscriptTurnsModel* turnsModel() const { return model_; }
    EmptyStateView* emptyState() const { return empty_; }
    TranscriptSelection* selection() const { return selection_; }
    // Whether the list, not the empty state, is shown.
    bool showsList() const;

private:
    TranscriptTab(TranscriptTurnsModel* model, bool isLive, bool savesTranscript, QWidget* parent);
    void showCurrent();

    TranscriptTurnsModel* model_;
    QListView* list_;
    TranscriptRowDelegate* delegate_;
    TranscriptSelection* selection_;
    EmptyStateView* empty_;
    QStackedLayout* stack_;
};

} // namespace velmo::app
