/*
 * Lays out the back link, title, badge, meta line and action buttons for one moment of a session.
 * The live flag decides which set of actions is created; the pointers of the other set stay null.
 * Navigation, editing and the overlay go straight to the model, whereas ending and deleting are
 * only raised as signals, leaving the decision to the owner. Nothing is updated in place, so a
 * changed title, status or duration needs a new header.
 */
#include "Screens/Review/ReviewHeader.h"

#include "Components/Badge.h"
#include "Components/LineLimitedLabel.h"
#include "Components/ProminentButton.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Model/AppModel.h"
#include "Screens/Review/BackLink.h"
#include "Screens/Review/MoreActionsButton.h"
#include "Screens/Review/ReviewActionsMenu.h"
#include "Screens/Review/ReviewCaptions.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::app {

ReviewHeader::ReviewHeader(AppModel& model, const core::Session& session, bool isLive, bool hasTranscript,
                           double now, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 20, 28, 14);
    column->setSpacing(12);

    back_ = new BackLink(QStringLiteral("Sessions"), this);
    connect(back_, &QAbstractButton::clicked, &model, [&model] { model.setRoute(route::Sessions{}); });
    column->addWidget(back_, 0, Qt::AlignLeft);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(5);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    // Wraps only when the row cannot give it the width of its text.
    title_ = new LineLimitedLabel(session.displayTitle(), 21, QFont::DemiBold, 2, this);
    titleRow->addWidget(title_, 0, Qt::AlignVCenter);
    const auto status = ReviewCaptions::badge(session, isLive);
    badge_ = new Badge(status.text, status.color, this);
    titleRow->addWidget(badge_, 0, Qt::AlignVCenter);
    // Takes the spare width, so the badge stays beside the title instead of moving to the far
    // edge.
    titleRow->addStretch();
    titles->addLayout(titleRow);
    meta_ = new TextLabel(ReviewCaptions::metaLine(session, isLive, now), 12.5, QFont::Normal, this);
    meta_->setTone(TextLabel::Tone::secondary);
    titles->addWidget(meta_);
    // The titles take all the stretch, which leaves the actions at their own width on the right.
    row->addLayout(titles, 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    if (isLive) {
        showOverlay_ = new QPushButton(QStringLiteral("Show overlay"), this);
        connect(showOverlay_, &QPushButton::clicked, &model, [&model] {
            // Asked again at the click, because the live session may have gone since the button
            // was built.
            if (model.live())
                model.live()->setHidden(false);
        });
        end_ = new ProminentButton(QStringLiteral("End session"), Color(Theme::danger()),
                                   ProminentButton::Size::regular, this);
        connect(end_, &QPushButton::clicked, this, &ReviewHeader::endRequested);
        actions->addWidget(showOverlay_, 0, Qt::AlignVCenter);
        actions->addWidget(end_, 0, Qt::AlignVCenter);
    } else {
        // Only the caption depends on the status; starting and resuming take the same route with
        // the session's id.
        start_ = new ProminentButton(session.status == core::SessionStatus::ended
                                         ? QStringLiteral("Resume session")
                                         : QStringLiteral("Start session"),
                                     Theme::accent(), ProminentButton::Size::regular, this);
        const QString id = session.id;
        connect(start_, &QPushButton::clicked, &model, [&model, id] { model.setRoute(route::Connect{id}); });
        // The menu must exist before the button that opens it. Its parent is this header, so it is
        // deleted along with it.
        menu_ = new ReviewActionsMenu(model, session, hasTranscript, this);
        connect(menu_, &ReviewActionsMenu::deleteRequested, this, &ReviewHeader::deleteRequested);
        more_ = new MoreActionsButton(menu_, this);
        actions->addWidget(start_, 0, Qt::AlignVCenter);
        actions->addWidget(more_, 0, Qt::AlignVCenter);
    }
    row->addLayout(actions);
    // Keeps the buttons level with the top of the title when that wraps to a second line.
    row->setAlignment(actions, Qt::AlignTop);
    column->addLayout(row);
}

} // namespace velmo::app
