#pragma once

namespace velmo::core {

class Clock;
class Scheduler;

// What every session of a connection pool is made from: where its time-outs are scheduled and
// which clock measures silence and idleness.
struct HttpSessionConfiguration {
    Scheduler* scheduler = nullptr;
    const Clock* clock = nullptr;

    bool operator==(const HttpSessionConfiguration&) const = default;
};

} // namespace velmo::core
