#pragma once

#include "Settings/KeyValueStore.h"

#include <QString>
#include <memory>
#include <vector>

namespace velmo::core {

// What the program keeps about this computer in the preferences store, beside the user's
// preferences: the rows of LocalStateProperties.inc, and each input device's speech warm start.
// Nothing is held here: each read goes to the store and each assignment is written at once.
//
// A value: copies share the store. Main thread only, like the store.
class LocalState {
public:
    static constexpr int warmStartVersion = 1;

    explicit LocalState(std::shared_ptr<KeyValueStore> store);

#define VELMO_LOCAL_STATE(Type, name, setter, key, defaultValue)                                             \
    static QString name##Key();                                                                              \
    Type name() const;                                                                                       \
    void setter(const Type& value);
#include "Settings/LocalStateProperties.inc"
#undef VELMO_LOCAL_STATE

    // The cepstral mean that the last recogniser of `device` ended with, stored under
    // "speech.cmn.<device>" as {"version": 1, "values": [numbers]}. A value of another version,
    // or with values that are not all finite numbers, reads as none (empty).
    static QString warmStartKey(const QString& device);
    std::vector<float> warmStart(const QString& device) const;
    void setWarmStart(const QString& device, const std::vector<float>& mean);

private:
    std::shared_ptr<KeyValueStore> store_;
};

} // namespace velmo::core
