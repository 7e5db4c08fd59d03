#pragma once

#include "Live/LiveSession.h"

namespace velmo::core {

// Sets the fields of a live session that only the practice interviewer and the automatic answers
// write, so that the transcript flow's reaction to them can be tested on its own.
class LiveSessionProbe {
public:
    static void setPractice(LiveSession& live, std::optional<PracticeState> practice) {
        live.state_->setPractice(practice);
    }
    static void holdOffMicrophoneUntil(LiveSession& live, double until) {
        live.interviewer_.ignoreMicrophoneUntil_ = until;
    }
    static void setMarks(LiveSession& live, std::optional<double> answeredThrough,
                         std::optional<double> dismissedThrough) {
        live.answers_.answeredThrough_ = answeredThrough;
        live.answers_.dismissedThrough_ = dismissedThrough;
    }
};

} // namespace velmo::core
