#pragma once

#include "Settings/KeyValueStore.h"

#include <QHash>

namespace velmo::core {

// Preferences that end with the process: for the scripted interface test and the snapshot
// renderer, which must neither see nor change the user's real preferences. Values are kept
// exactly as handed over, type included.
class InMemoryStore final : public KeyValueStore {
public:
    InMemoryStore() = default;

    QVariant value(const QString& key) const override;
    void setValue(const QVariant& value, const QString& key) override;

private:
    QHash<QString, QVariant> storage_;
};

} // namespace velmo::core
