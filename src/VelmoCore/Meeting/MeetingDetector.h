#pragma once

#include "Audio/AudioInputProcess.h"
#include "Meeting/MeetingDetectionEvent.h"
#include "Meeting/MeetingDetectionState.h"

#include <QList>
#include <optional>

namespace velmo::core {

// Decides from one poll of the recording processes when a call starts and ends. Pure.
class MeetingDetector {
public:
    MeetingDetector() = delete;

    // Updates the state in place; at most one event per poll.
    static std::optional<MeetingDetectionEvent> reduce(MeetingDetectionState& state,
                                                       const QList<AudioInputProcess>& processes);
};

} // namespace velmo::core
