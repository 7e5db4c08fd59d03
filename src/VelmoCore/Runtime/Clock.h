#pragma once

namespace velmo::core {

// Where the core reads the time. Injected everywhere a rule depends on time, so tests run in
// virtual time.
class Clock {
public:
    virtual ~Clock() = default;

    // Wall-clock time in seconds since 1970: the form in which dates are stored and compared.
    virtual double now() const = 0;

    // Seconds on a clock that never jumps and keeps counting while the machine is suspended,
    // for idle times and intervals.
    virtual double monotonicNow() const = 0;
};

} // namespace velmo::core
