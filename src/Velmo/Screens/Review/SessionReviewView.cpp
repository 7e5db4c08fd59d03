/*
 * Holds the review page together: a header, a lasting tab row, and the content of the chosen tab.
 * Header and content are not updated in place; a change builds a new widget, swaps it into the
 * column and deletes the old one later. Signals from the model decide which of the two is rebuilt,
 * and a separate connection follows the running session's own changes. Header and tabs draw on the
 * same data_, so stored rows are read once per revision.
 */
#include "Screens/Review/SessionReviewView.h"

#include "Components/ConfirmationDialog.h"
#include "Components/Divider.h"
#include "Components/SegmentedPicker.h"
#include "Model/AppModel.h"
#include "Screens/Review/AnswersTab.h"
#include "Screens/Review/DetailsTab.h"
#include "Screens/Review/NotesTab.h"
#include "Screens/Review/ReviewHeader.h"
#include "Screens/Review/TranscriptTab.h"

#include <Live/LiveSession.h>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmo::app {

// data_ takes its id from session_, as the parameter has been moved from by then; session_ must
// therefore be declared before data_.
SessionReviewView::SessionReviewView(AppModel& model, core::Session session, Tab tab, QWidget* parent)
    : QWidget(parent), model_(model), session_(std::move(session)), tab_(tab), data_(model, session_.id) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(28, 0, 28, 12);
    tabPicker_ = new SegmentedPicker(QStringLiteral("Section"), this);
    for (const auto each : allReviewTabs)
        tabPicker_->addSegment(label(each));
    // The enum's values follow the order of allReviewTabs, so a tab's number is also its segment
    // index, as in setTab().
    tabPicker_->setCurrentIndex(int(tab_));
    tabPicker_->setMaximumWidth(tabBarMaxWidth);
    connect(tabPicker_, &SegmentedPicker::activated, this,
            [this](int index) { setTab(allReviewTabs.at(index)); });
    tabRow->addWidget(tabPicker_);
    tabRow->addStretch();
    column_->addLayout(tabRow);
    column_->addWidget(new Divider(1.0, this));

    connect(&model_, &AppModel::liveChanged, this, [this] {
        // Both the connection and the widgets depend on whether this session is the live one, so
        // both are renewed when that changes.
        followLive();
        refresh();
    });
    connect(&model_, &AppModel::dataRevisionChanged, this, [this] {
        // The live tabs follow the session itself; building them again would lose the reader's place.
        const bool followsLive = isLive() && (tab_ == Tab::transcript || tab_ == Tab::answers);
        if (followsLive)
            rebuildHeader();
        else
            refresh();
    });
    connect(&model_, &AppModel::summarisingChanged, this, [this] {
        // Only the notes tab shows whether notes are being written, so the others keep their
        // widgets and scroll position.
        if (tab_ == Tab::notes)
            rebuildContent();
    });
    followLive();
    refresh();
}

bool SessionReviewView::isLive() const {
    const auto* live = model_.live();
    return live && live->state().session().id == session_.id;
}

void SessionReviewView::setTab(Tab tab) {
    if (tab == tab_)
        return;
    // Set before the picker moves, so that a call back into setTab() from there would end at the
    // check above.
    tab_ = tab;
    tabPicker_->setCurrentIndex(int(tab));
    rebuildContent();
}

void SessionReviewView::followLive() {
    // Dropped first, so that repeated calls never leave two connections and a session that is no
    // longer live stops driving this page.
    disconnect(liveSession_);
    if (isLive())
        liveSession_ = connect(&model_.live()->state(), &core::LiveState::sessionChanged, this,
                               [this](const core::Session& session) {
                                   // The live state's copy is taken as it comes, without asking
                                   // the model, and only the header is rebuilt.
                                   session_ = session;
                                   rebuildHeader();
                               });
}

void SessionReviewView::refresh() {
    // When the model no longer finds the session, the last known copy stays on show.
    if (auto current = model_.session(session_.id))
        session_ = std::move(*current);
    rebuildHeader();
    rebuildContent();
}

void SessionReviewView::rebuildHeader() {
    const bool live = isLive();
    // While live, the && stops before data_ is asked, so frequent header rebuilds read no
    // segments.
    auto* header = new ReviewHeader(model_, session_, live, !live && !data_.segments().isEmpty(),
                                    model_.clock().now(), this);
    connect(header, &ReviewHeader::endRequested, this, &SessionReviewView::endRequested);
    connect(header, &ReviewHeader::deleteRequested, this, &SessionReviewView::confirmDelete);
    if (header_) {
        // The old header may be the sender of what led here.
        delete column_->replaceWidget(header_, header);
        // Deletion waits for the event loop; hiding keeps the old header from showing over the new
        // one until then.
        header_->hide();
        header_->deleteLater();
    } else {
        // Index 0 puts the first header above the tab row, which the constructor has already
        // added.
        column_->insertWidget(0, header);
    }
    header_ = header;
}

void SessionReviewView::rebuildContent() {
    QWidget* content = makeContent();
    if (content_) {
        // replaceWidget() hands back the old layout item, which the caller owns; deleting it does
        // not delete the widget.
        delete column_->replaceWidget(content_, content);
        content_->hide();
        content_->deleteLater();
    } else {
        // The stretch of 1 gives the content all the height that the header and tab row leave.
        column_->addWidget(content, 1);
    }
    content_ = content;
}

QWidget* SessionReviewView::makeContent() {
    const bool live = isLive();
    // The transcript tab goes into the column directly, without the scroll area and margins that
    // the other tabs get below.
    if (tab_ == Tab::transcript) {
        tabWidget_ = live ? new TranscriptTab(model_.live()->state(), this)
                          : new TranscriptTab(data_.turns(), session_.saveTranscript, this);
        return tabWidget_;
    }

    QWidget* tab = nullptr;
    switch (tab_) {
    case Tab::notes:
        tab = new NotesTab(model_, session_, data_);
        break;
    case Tab::answers:
        tab = live ? new AnswersTab(model_.live()->state()) : new AnswersTab(data_.messages());
        break;
    case Tab::details:
        tab = new DetailsTab(model_, session_, live);
        break;
    // Handled above; the case is listed so that the switch names every tab.
    case Tab::transcript:
        break;
    }
    tabWidget_ = tab;
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the viewport's width, so text wraps to fit and no horizontal bar is
    // needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(28, 28, 28, 28);
    tab->setMaximumWidth(contentMaxWidth);
    // The tab grows up to contentMaxWidth; beyond that, the empty stretch takes the rest and the
    // tab stays at the left.
    row->addWidget(tab, 1);
    row->addStretch(0);
    scroll->setWidget(inner);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() turns this on for its widget, so it has to be turned off after that
    // call, not before.
    inner->setAutoFillBackground(false);
    return scroll;
}

void SessionReviewView::confirmDelete() {
    // A further request is ignored while a dialog is still held, so two questions never stack.
    if (confirmation_)
        return;
    confirmation_ = new ConfirmationDialog(
        QStringLiteral("Delete session"), ConfirmationDialog::deleteQuestion(session_.displayTitle()),
        QStringLiteral("Its transcript and answers are removed permanently."),
        QStringLiteral("Delete session"), this);
    // The queued call may run after session_ has changed or the page has gone, so it carries its
    // own copy and the model's address, not `this`.
    const auto session = session_;
    // Deleting leaves the page, which owns the dialog that is still answering.
    connect(
        confirmation_, &ConfirmationDialog::confirmed, &model_,
        [model = &model_, session] { model->deleteSession(session); }, Qt::QueuedConnection);
    confirmation_->open();
}

} // namespace velmo::app
