#pragma once

#include "Settings/KeyValueStore.h"

#include <memory>

namespace velmo::core {

class UserDefaults;

// The preferences of a normal launch: kept in the user's preferences file, so they survive from
// one launch to the next.
class UserDefaultsStore final : public KeyValueStore {
public:
    explicit UserDefaultsStore(std::shared_ptr<UserDefaults> defaults);

    QVariant value(const QString& key) const override;
    void setValue(const QVariant& value, const QString& key) override;

private:
    std::shared_ptr<UserDefaults> defaults_;
};

} // namespace velmo::core
