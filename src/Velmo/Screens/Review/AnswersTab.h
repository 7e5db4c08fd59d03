#pragma once

#include <Models/AIMessage.h>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <vector>

class QVBoxLayout;

namespace velmo::core {
class LiveState;
}

namespace velmo::app {

class AnswerContent;
class Card;
class EmptyStateView;

// The review's answers, one answer card each, without the notes and practice feedback: the stored
// complete ones, or, while live, every answer of the session as it streams, fails or is removed.
// "No answers" when there is none.
class AnswersTab : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal fontSize = 13.5;

    explicit AnswersTab(const QList<core::AIMessage>& stored, QWidget* parent = nullptr);
    explicit AnswersTab(const core::LiveState& live, QWidget* parent = nullptr);

    // The cards shown, in order.
    QList<AnswerContent*> answers() const;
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

    QPointer<const core::LiveState> live_;
    QVBoxLayout* column_;
    EmptyStateView* empty_;
    // One entry per message followed, null where it is not listed.
    std::vector<Card*> cards_;
};

} // namespace velmo::app
