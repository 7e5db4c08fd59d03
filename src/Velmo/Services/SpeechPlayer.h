#pragma once

#include "Voice/SynthesizedSpeech.h"

#include <functional>

namespace velmo::app {

// Plays one line of synthesised speech at a time. Main thread.
class SpeechPlayer {
public:
    enum class Start {
        playing,
        // The speech cannot be played at all: no samples, or a rate the sound system does not take.
        unplayable,
        // Playing could not start, for instance without a sound server.
        refused,
    };

    virtual ~SpeechPlayer() = default;

    // Stops what is playing and plays `speech` (mono 16-bit) at `volume` (0 ... 1, applied to the
    // samples). When it starts, `finished` runs once on the main thread, never inside the call,
    // after the last sample was heard or playback broke off; not after stop() or the next play().
    virtual Start play(const core::SynthesizedSpeech& speech, float volume,
                       std::function<void()> finished) = 0;
    // Silences the speech at once.
    virtual void stop() = 0;
};

} // namespace velmo::app
