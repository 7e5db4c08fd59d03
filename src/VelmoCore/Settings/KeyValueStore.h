#pragma once

#include <QString>
#include <QVariant>

namespace velmo::core {

// Where the preferences keep their values, one per key. An invalid QVariant stands for "nothing":
// reading a key without a value gives it, and storing it removes the key. Implementations are
// shared by reference (std::shared_ptr), never copied, and used on the main thread only.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QVariant& value, const QString& key) = 0;
};

} // namespace velmo::core
