#include "Runtime/SystemClock.h"

#include <ctime>

namespace velmo::core {

namespace {
double read(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}
} // namespace

double SystemClock::now() const {
    return read(CLOCK_REALTIME);
}

double SystemClock::monotonicNow() const {
    return read(CLOCK_BOOTTIME);
}

SystemClock& SystemClock::shared() {
    static SystemClock clock;
    return clock;
}

} // namespace velmo::core
