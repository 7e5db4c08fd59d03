#pragma once

#include <cstdint>

namespace velmo::core {

// One start of a live audio source: which start it was, and the time base of its recogniser's
// offsets (when its first audio was captured, in seconds since 1970). Recognised updates carry the
// run that produced them, so updates still queued from a source that was restarted keep the times
// and the audio of their own recogniser.
struct CaptureRun {
    std::uint64_t id = 0;
    double streamStart = 0;

    bool operator==(const CaptureRun&) const = default;
};

} // namespace velmo::core
