/*
 * Serves the transcript's turns to the list from its own copy. For a live session, the copy starts
 * with the turns so far and each signal of the live state updates one row or, on a reset, all of
 * them. The slots read the new turn from the live state by index, so it must already hold the
 * change when it signals.
 */
#include "Screens/Review/TranscriptTurnsModel.h"

#include <Live/LiveState.h>

namespace velmo::app {

TranscriptTurnsModel::TranscriptTurnsModel(QList<core::TranscriptTurn> turns, QObject* parent)
    : QAbstractListModel(parent), turns_(std::move(turns)) {}

TranscriptTurnsModel::TranscriptTurnsModel(const core::LiveState& live, QObject* parent)
    : QAbstractListModel(parent), live_(&live), turns_(live.turns()) {
    connect(&live, &core::LiveState::turnAppended, this, &TranscriptTurnsModel::appended);
    connect(&live, &core::LiveState::turnChanged, this, &TranscriptTurnsModel::changed);
    connect(&live, &core::LiveState::turnRemoved, this, &TranscriptTurnsModel::removed);
    connect(&live, &core::LiveState::turnsReset, this, &TranscriptTurnsModel::reset);
}

int TranscriptTurnsModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(turns_.size());
}

QVariant TranscriptTurnsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= turns_.size() || role != Qt::DisplayRole)
        return {};
    return turns_.at(index.row()).text;
}

void TranscriptTurnsModel::appended(qsizetype index) {
    // Views need the copy to change between the begin and end calls, with the row numbers
    // announced beforehand.
    beginInsertRows({}, int(index), int(index));
    turns_.insert(index, live_->turns().at(index));
    endInsertRows();
}

void TranscriptTurnsModel::changed(qsizetype index) {
    // The copy is replaced before the signal, since views read the new text in response to it.
    turns_[index] = live_->turns().at(index);
    const auto changedRow = this->index(int(index));
    emit dataChanged(changedRow, changedRow);
}

void TranscriptTurnsModel::removed(qsizetype index) {
    beginRemoveRows({}, int(index), int(index));
    turns_.removeAt(index);
    endRemoveRows();
}

void TranscriptTurnsModel::reset() {
    beginResetModel();
    turns_ = live_->turns();
    endResetModel();
}

} // namespace velmo::app
