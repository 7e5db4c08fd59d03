#include "Settings/InMemoryStore.h"

namespace velmo::core {

QVariant InMemoryStore::value(const QString& key) const {
    return storage_.value(key);
}

void InMemoryStore::setValue(const QVariant& value, const QString& key) {
    if (value.isValid()) {
        storage_.insert(key, value);
    } else {
        storage_.remove(key);
    }
}

} // namespace velmo::core
