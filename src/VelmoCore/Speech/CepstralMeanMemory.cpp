/*
 * Ties one device name to its warm start in LocalState, so that the key, the reads and the writes
 * all concern the same device.
 */
#include "Speech/CepstralMeanMemory.h"

namespace velmo::core {

CepstralMeanMemory::CepstralMeanMemory(std::shared_ptr<KeyValueStore> store, QString device)
    : state_(std::move(store)), device_(std::move(device)) {}

QString CepstralMeanMemory::key() const {
    return LocalState::warmStartKey(device_);
}

std::vector<float> CepstralMeanMemory::estimate() const {
    return state_.warmStart(device_);
}

void CepstralMeanMemory::remember(const std::vector<float>& estimate) {
    if (estimate.empty()) {
        return;
    }
    state_.setWarmStart(device_, estimate);
}

} // namespace velmo::core
