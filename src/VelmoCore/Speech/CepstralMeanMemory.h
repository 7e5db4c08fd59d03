#pragma once

#include "Settings/KeyValueStore.h"
#include "Settings/LocalState.h"

#include <QString>
#include <memory>
#include <vector>

namespace velmo::core {

// The cepstral mean that the last recogniser of one input device ended with, kept in the
// preferences so that the device's next recogniser, in this run or a later one, starts from it
// rather than from the model's start value, as the device's warm start in LocalState; a
// recogniser ignores one of the wrong length.
//
// A value: copies share the store. Main thread only, like the store.
class CepstralMeanMemory {
public:
    CepstralMeanMemory(std::shared_ptr<KeyValueStore> store, QString device);

    const QString& device() const { return device_; }
    QString key() const;

    // Empty when nothing usable is stored.
    std::vector<float> estimate() const;
    // An empty estimate keeps the stored one.
    void remember(const std::vector<float>& estimate);

private:
    LocalState state_;
    QString device_;
};

} // namespace velmo::core
