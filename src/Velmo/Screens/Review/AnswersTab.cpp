/*
 * Shows answers as a column of cards, in one of two modes chosen by the constructor. Stored
 * answers are filtered first, then turned into cards in batches through pending_. Live ones follow
 * the signals of a LiveState, whose message positions are also the positions in cards_. Both modes
 * add cards through insert, and the empty state gives way once a card exists.
 */
#include "Screens/Review/AnswersTab.h"

#include "Components/AnswerContent.h"
#include "Components/BlockColumnLayout.h"
#include "Components/Card.h"
#include "Components/EmptyStateView.h"

#include <Live/LiveState.h>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace velmo::app {

namespace {

// What one slice of the remaining cards may take of a turn of the event loop.
constexpr qint64 sliceMilliseconds = 8;

// Null for an entry without a card, which lets callers treat unlisted messages and listed ones
// alike.
AnswerContent* contentOf(const Card* card) {
    return card ? card->findChild<AnswerContent*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

// Common to both public constructors, which delegate here first so that the layout exists before
// they insert cards.
AnswersTab::AnswersTab(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    empty_ = new EmptyStateView(QStringLiteral("sparkles"), QStringLiteral("No answers"),
                                QStringLiteral("Answers generated during the session are kept here."),
                                std::nullopt, nullptr, this);
    empty_->setMinimumHeight(260);
    outer->addWidget(empty_);
    // Cards keep their height while the page grows around those made later, instead of being
    // squeezed into the height it had.
    column_ = new BlockColumnLayout;
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    outer->addLayout(column_);
    outer->addStretch();
}

AnswersTab::AnswersTab(const QList<core::AIMessage>& stored, QWidget* parent) : AnswersTab(parent) {
    for (const auto& message : stored)
        if (message.kind != core::AIMessageKind::summary)
            pending_.append(message);
    // With 20 stored messages, 3 of them summaries, 17 are pending: 8 get cards here and 9 wait
    // for fillMore. With 5 pending, all are made here and no timer is started.
    const auto first = std::min(pending_.size(), qsizetype(firstCards));
    for (qsizetype index = 0; index < first; ++index)
        insert(qsizetype(cards_.size()), pending_.at(index));
    pending_.remove(0, first);
    if (!pending_.isEmpty())
        QTimer::singleShot(0, this, &AnswersTab::fillMore);
    // Once is enough for stored answers: if any are pending, the first batch has made at least one
    // card, so fillMore has no need to update the empty state.
    showCurrent();
}

void AnswersTab::fillMore() {
    QElapsedTimer slice;
    slice.start();
    qsizetype made = 0;
    // The first card is made whatever the time, so each turn makes progress even when one card
    // alone takes longer than the slice.
    while (made < pending_.size() && (made == 0 || slice.elapsed() < sliceMilliseconds)) {
        insert(qsizetype(cards_.size()), pending_.at(made++));
        // Shown now rather than on a later turn, so that laying the card out counts in this slice.
        if (isVisible())
            cards_.back()->show();
    }
    // Removed together after the loop, as the loop indexes into the list while it runs.
    pending_.remove(0, made);
    if (!pending_.isEmpty())
        QTimer::singleShot(0, this, &AnswersTab::fillMore);
}

// The handlers use live_ unchecked because they run only from its signals or from this
// constructor, after it is set.
AnswersTab::AnswersTab(const core::LiveState& live, QWidget* parent) : AnswersTab(parent) {
    live_ = &live;
    connect(&live, &core::LiveState::messageAppended, this, &AnswersTab::appended);
    connect(&live, &core::LiveState::messageChanged, this, &AnswersTab::changed);
    connect(&live, &core::LiveState::messageContentChanged, this, &AnswersTab::contentChanged);
    connect(&live, &core::LiveState::messageRemoved, this, &AnswersTab::removed);
    connect(&live, &core::LiveState::messagesReset, this, &AnswersTab::reset);
    reset();
}

QList<AnswerContent*> AnswersTab::answers() const {
    QList<AnswerContent*> shown;
    for (const Card* card : cards_)
        if (auto* content = contentOf(card))
            shown.append(content);
    return shown;
}

Card* AnswersTab::makeCard(const core::AIMessage& message) {
    if (message.kind == core::AIMessageKind::summary)
        return nullptr;
    auto* card = new Card(16, this);
    card->addWidget(new AnswerContent(message, fontSize, {}, card));
    return card;
}

// The index counts messages, the layout only cards. With cards_ holding card, null, card, an
// insert at 3 goes to layout position 2. A summary still gets a null entry, which keeps later
// indexes in step with the messages.
void AnswersTab::insert(qsizetype index, const core::AIMessage& message) {
    Card* card = makeCard(message);
    if (card) {
        // Cards before this one in the layout: the listed entries ahead of it.
        const auto before = std::count_if(cards_.begin(), cards_.begin() + index, [](Card* c) { return c; });
        column_->insertWidget(int(before), card);
    }
    cards_.insert(cards_.begin() + index, card);
}

void AnswersTab::appended(qsizetype index) {
    insert(index, live_->messages().at(index));
    showCurrent();
}

void AnswersTab::changed(qsizetype index) {
    const auto& message = live_->messages().at(index);
    // An answer that stays an answer is updated in place, keeping its card. If the kind changes to
    // or from summary, the entry is rebuilt at the same index.
    if (auto* content = contentOf(cards_[std::size_t(index)]);
        content && message.kind != core::AIMessageKind::summary) {
        content->setMessage(message);
        return;
    }
    removed(index);
    insert(index, message);
    showCurrent();
}

// Adds only the new tail, so streaming does not set the whole message again for each piece. Text
// for an unlisted message is dropped.
void AnswersTab::contentChanged(qsizetype index, const QString& tail) {
    if (auto* content = contentOf(cards_[std::size_t(index)]))
        content->appendContent(tail);
}

void AnswersTab::removed(qsizetype index) {
    // Deleting a card also takes it out of the layout, and deleting a null entry does nothing. The
    // entry itself has to go too, or every later index would be off by one.
    delete cards_[std::size_t(index)];
    cards_.erase(cards_.begin() + index);
    showCurrent();
}

void AnswersTab::reset() {
    for (Card* card : cards_)
        delete card;
    cards_.clear();
    for (const auto& message : live_->messages())
        insert(qsizetype(cards_.size()), message);
    showCurrent();
}

void AnswersTab::showCurrent() {
    empty_->setVisible(answers().isEmpty());
}

} // namespace velmo::app
