#pragma once

#include <mutex>

namespace velmo::app {

// The loudest level seen so far, raised from a capture thread and read from the main thread.
class PeakMeter {
public:
    void raise(float level);
    float value() const;
    // Whether any level came in, silence included.
    bool hasReadings() const;

private:
    mutable std::mutex mutex_;
    float value_ = 0;
    bool hasReadings_ = false;
};

} // namespace velmo::app
