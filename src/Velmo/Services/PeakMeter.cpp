/*
 * Keeps a running maximum under a mutex; a level of 0 leaves the maximum alone but still counts as
 * a reading.
 */
#include "Services/PeakMeter.h"

namespace velmo::app {

void PeakMeter::raise(float level) {
    const std::lock_guard lock(mutex_);
    hasReadings_ = true;
    if (level > value_) {
        value_ = level;
    }
}

float PeakMeter::value() const {
    const std::lock_guard lock(mutex_);
    return value_;
}

bool PeakMeter::hasReadings() const {
    const std::lock_guard lock(mutex_);
    return hasReadings_;
}

} // namespace velmo::app
