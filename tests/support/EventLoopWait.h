#pragma once

#include <functional>

namespace velmo::test {

class VirtualTime;

// Turns the Qt event loop (and the posted actions of `time`, when given) until `condition` holds
// or `timeoutMs` of real time have passed. For waiting on real data, never on a fixed time.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000, VirtualTime* time = nullptr);

} // namespace velmo::test
