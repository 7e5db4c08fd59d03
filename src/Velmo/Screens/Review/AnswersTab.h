#pragma once

#include <Models/AIMessage.h>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace velmo::core {
class LiveState;
}

namespace velmo::app {

class AnswerContent;
class BlockColumnLayout;
class Card;
class EmptyStateView;

// The review's answers, one answer card each, without the notes and practice feedback: the stored
// complete ones, or, while live, every answer of the session as it streams, fails or is removed.
// "No answers" when there is none. Of the stored ones, the first cards are made at once and the rest
// in slices on later turns of the event loop, so that a long session opens as fast as a short one.
class AnswersTab : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal fontSize = 13.5;
    // Cards made before the first paint: a tall window's first screen of them. Any more in view
    // come with the next slice, a turn later.
    static constexpr int firstCards = 8;

    explicit AnswersTab(const QList<core::AIMessage>& stored, QWidget* parent = nullptr);
    explicit AnswersTab(const core::LiveState& live, QWidget* parent = nullptr);

    // The cards made so far, in order.
    QList<AnswerContent*> answers() const;
    // Whether stored answers are still waiting for their cards.
    bool isFilling() const { return !pending_.isEmpty(); }
    EmptyStateView* emptyState() const { return empty_; }

private:
    explicit AnswersTab(QWidget* parent);
    // A card for an answer; none for notes and feedback, which are not listed.
    Card* makeCard(const core::AIMessage& message);
    void insert(qsizetype index, const core::AIMessage& message);
    void appended(qsizetype index);
    void changed(qsizetype index);
    void contentChanged(qsizetype index, const QString& tail);
    void removed(qsizetype index);
    void reset();
    void showCurrent();
    // Makes the next cards of the stored answers, for a few milliseconds at most, and asks for
    // another turn while some remain.
    void fillMore();

    QPointer<const core::LiveState> live_;
    BlockColumnLayout* column_;
    EmptyStateView* empty_;
    // One entry per message followed, null where it is not listed.
    std::vector<Card*> cards_;
    // The stored answers that have no card yet, in order.
    QList<core::AIMessage> pending_;
};

} // namespace velmo::app
