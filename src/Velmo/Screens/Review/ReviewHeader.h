#pragma once

#include <Models/Session.h>
#include <QWidget>

class QPushButton;

namespace velmo::app {

class AppModel;
class Badge;
class BackLink;
class MoreActionsButton;
class ProminentButton;
class ReviewActionsMenu;
class LineLimitedLabel;
class TextLabel;

// The top of a session's review: the link back to the sessions, the title with its status badge,
// the meta line, and the actions of the moment: showing the overlay and ending while live, else
// starting or resuming and the "More actions" menu.
class ReviewHeader : public QWidget {
    Q_OBJECT

public:
    // `now` ends the duration of a session that has no end time.
    ReviewHeader(AppModel& model, const core::Session& session, bool isLive, bool hasTranscript, double now,
                 QWidget* parent = nullptr);

    BackLink* backLink() const { return back_; }
    LineLimitedLabel* titleLabel() const { return title_; }
    Badge* badge() const { return badge_; }
    TextLabel* metaLabel() const { return meta_; }
    // Live only.
    QPushButton* showOverlayButton() const { return showOverlay_; }
    ProminentButton* endButton() const { return end_; }
    // Not live only.
    ProminentButton* startButton() const { return start_; }
    MoreActionsButton* moreButton() const { return more_; }
    ReviewActionsMenu* actionsMenu() const { return menu_; }

signals:
    void endRequested();
    void deleteRequested();

private:
    BackLink* back_;
    LineLimitedLabel* title_;
    Badge* badge_;
    TextLabel* meta_;
    QPushButton* showOverlay_ = nullptr;
    ProminentButton* end_ = nullptr;
    ProminentButton* start_ = nullptr;
    MoreActionsButton* more_ = nullptr;
    ReviewActionsMenu* menu_ = nullptr;
};

} // namespace velmo::app
