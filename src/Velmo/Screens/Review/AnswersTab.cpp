#include "Screens/Review/AnswersTab.h"

#include "Components/AnswerContent.h"
#include "Components/Card.h"
#include "Components/EmptyStateView.h"

#include <Live/LiveState.h>
#include <QVBoxLayout>
#include <algorithm>

namespace velmo::app {

namespace {

AnswerContent* contentOf(const Card* card) {
    return card ? card->findChild<AnswerContent*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

AnswersTab::AnswersTab(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    empty_ = new EmptyStateView(QStringLiteral("sparkles"), QStringLiteral("No answers"),
                                QStringLiteral("Answers generated during the session are kept here."),
                                std::nullopt, nullptr, this);
    empty_->setMinimumHeight(260);
    outer->addWidget(empty_);
    column_ = new QVBoxLayout;
    column_->setSpacing(12);
    outer->addLayout(column_);
    outer->addStretch();
}

AnswersTab::AnswersTab(const QList<core::AIMessage>& stored, QWidget* parent) : AnswersTab(parent) {
    for (const auto& message : stored)
        insert(qsizetype(cards_.size()), message);
    showCurrent();
}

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
    if (auto* content = contentOf(cards_[std::size_t(index)]);
        content && message.kind != core::AIMessageKind::summary) {
        content->setMessage(message);
        return;
    }
    removed(index);
    insert(index, message);
    showCurrent();
}

void AnswersTab::contentChanged(qsizetype index, const QString& tail) {
    if (auto* content = contentOf(cards_[std::size_t(index)]))
        content->appendContent(tail);
}

void AnswersTab::removed(qsizetype index) {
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
