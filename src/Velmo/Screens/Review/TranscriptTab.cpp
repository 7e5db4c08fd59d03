/*
 * Builds the transcript page as a stack of two pages, the list and the empty state, and keeps it
 * in step with the turns model. Both public constructors make a model, fixed or following the live
 * session, and hand it to the private one, which wires list, delegate and selection together.
 * Model signals then drive the rest: they drop stale row heights, clear a selection that no longer
 * fits and choose the page by whether there are rows.
 */
#include "Screens/Review/TranscriptTab.h"

#include "Components/EmptyStateView.h"
#include "Screens/Review/ReviewCaptions.h"
#include "Screens/Review/TranscriptRowDelegate.h"
#include "Screens/Review/TranscriptSelection.h"
#include "Screens/Review/TranscriptTurnsModel.h"

#include <QListView>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmo::app {

namespace {

// Rows laid out a batch at a time, so a long transcript shows its first rows before the rest is
// measured.
constexpr int layoutBatch = 100;

} // namespace

TranscriptTab::TranscriptTab(QList<core::TranscriptTurn> turns, bool savesTranscript, QWidget* parent)
    : TranscriptTab(new TranscriptTurnsModel(std::move(turns)), false, savesTranscript, parent) {}

TranscriptTab::TranscriptTab(const core::LiveState& live, QWidget* parent)
    : TranscriptTab(new TranscriptTurnsModel(live), true, true, parent) {}

TranscriptTab::TranscriptTab(TranscriptTurnsModel* model, bool isLive, bool savesTranscript, QWidget* parent)
    : QWidget(parent), model_(model) {
    // The public constructors create the model without a parent, so the tab takes ownership here.
    model_->setParent(this);
    stack_ = new QStackedLayout(this);

    list_ = new QListView(this);
    list_->setFrameShape(QFrame::NoFrame);
    // Selection of whole items is off because TranscriptSelection selects characters.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A resize lays the rows out again, so the delegate measures them at the new width.
    list_->setResizeMode(QListView::Adjust);
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(layoutBatch);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    delegate_ = new TranscriptRowDelegate(list_);
    list_->setItemDelegate(delegate_);
    list_->setModel(model_);
    selection_ = new TranscriptSelection(list_, delegate_);
    delegate_->setSelection(selection_);
    // The list must be added first: showCurrent() picks the pages by index, 0 for the list and 1
    // for the empty state.
    stack_->addWidget(list_);

    const auto empty = ReviewCaptions::emptyTranscript(isLive, savesTranscript);
    auto* emptyPage = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->setContentsMargins(28, 28, 28, 28);
    empty_ = new EmptyStateView(QStringLiteral("text.quote"), empty.title, empty.message, std::nullopt,
                                nullptr, emptyPage);
    empty_->setMinimumHeight(260);
    emptyColumn->addWidget(empty_);
    emptyColumn->addStretch();
    stack_->addWidget(emptyPage);

    // A changed turn may wrap onto more lines; rows that move lose their measured heights.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first) {
        // Has to come before the layout, which would otherwise get the old height from the
        // delegate's cache. The first row is enough, as the model reports one changed row at a
        // time.
        delegate_->forget(first.row());
        list_->doItemsLayout();
    });
    // A selection in rows that went would point at other text.
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] {
        // Removing row 3 makes row 4 the new row 3, so heights kept by number no longer match
        // their turns.
        delegate_->forgetAll();
        selection_->clear();
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        delegate_->forgetAll();
        selection_->clear();
    });
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model_, signal, this, &TranscriptTab::showCurrent);
    connect(model_, &QAbstractItemModel::modelReset, this, &TranscriptTab::showCurrent);
    // The model may already hold turns, and no signal announces those.
    showCurrent();
}

bool TranscriptTab::showsList() const {
    return stack_->currentWidget() == list_;
}

void TranscriptTab::showCurrent() {
    stack_->setCurrentIndex(model_->rowCount() > 0 ? 0 : 1);
}

} // namespace velmo::app
