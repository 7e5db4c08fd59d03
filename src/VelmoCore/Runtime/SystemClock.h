#pragma once

#include "Runtime/Clock.h"

namespace velmo::core {

// The machine's clocks: the real-time clock and CLOCK_BOOTTIME.
class SystemClock final : public Clock {
public:
    double now() const override;
    double monotonicNow() const override;

    static SystemClock& shared();
};

} // namespace velmo::core
