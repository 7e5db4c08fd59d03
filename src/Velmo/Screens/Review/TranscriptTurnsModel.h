#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <Transcript/TranscriptTurn.h>

namespace velmo::core {
class LiveState;
}

namespace velmo::app {

// The turns of the review's transcript as a list model: a fixed list of stored turns, or the live
// session's turns followed change by change (an appended, changed or removed turn touches only its
// row), so a long transcript is never rebuilt while the user reads it.
class TranscriptTurnsModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit TranscriptTurnsModel(QList<core::TranscriptTurn> turns, QObject* parent = nullptr);
    // Follows the live state until it goes.
    explicit TranscriptTurnsModel(const core::LiveState& live, QObject* parent = nullptr);

    const core::TranscriptTurn& turn(int row) const { return turns_.at(row); }
    const QList<core::TranscriptTurn>& turns() const { return turns_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    // The turn's text for the display role.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void appended(qsizetype index);
    void changed(qsizetype index);
    void removed(qsizetype index);
    void reset();

    QPointer<const core::LiveState> live_;
    QList<core::TranscriptTurn> turns_;
};

} // namespace velmo::app
