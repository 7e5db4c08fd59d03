#pragma once

#include "Live/LiveSession.h"

namespace velmo::core {

// Sets the fields of a live session that only the practice interviewer and the automatic answers
// write, so that the reactions to them can be tested on their own.
class LiveSessionProbe {
public:
    static void setPractice(LiveSession& live, std::optional<PracticeState> practice) {
        live.state_->setPractice(practice);
    }
    // The published state itself, for views tested against states the session reaches only late.
    static LiveState& state(LiveSession& live) { return *live.state_; }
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
