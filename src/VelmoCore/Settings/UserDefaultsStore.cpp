/*
 * Forwards reads and writes of preferences by key to the shared defaults object.
 */
#include "Settings/UserDefaultsStore.h"

#include "Settings/Platform/UserDefaults.h"

namespace velmo::core {

UserDefaultsStore::UserDefaultsStore(std::shared_ptr<UserDefaults> defaults)
    : defaults_(std::move(defaults)) {}

QVariant UserDefaultsStore::value(const QString& key) const {
    return defaults_->object(key);
}

void UserDefaultsStore::setValue(const QVariant& value, const QString& key) {
    if (value.isValid()) {
        defaults_->setObject(value, key);
    } else {
        // An invalid QVariant stands for no value, so the key is removed.
        defaults_->removeObject(key);
    }
}

} // namespace velmo::core
