#pragma once

#include "Services/SpeechPlayer.h"

#include <memory>

namespace velmo::core {
class PulseContext;
class Scheduler;
} // namespace velmo::core

namespace velmo::app {

// Plays speech through a playback stream on the default sink of the shared sound-server
// connection. The samples are written as the server asks for them, about `bufferSeconds` ahead, so
// that stop() silences within that time: it flushes the stream and ends it. The end of a line is
// the server's drain of the stream.
//
// Threading: play() and stop() run on the main thread and touch the stream under the context's
// loop lock. The stream's callbacks run on the loop thread; they only write samples and post the
// end of the line to the main thread, where a line that was stopped or replaced is ignored.
// `context` and `mainThread` must outlive the player.
class PulseSpeechPlayer final : public SpeechPlayer {
public:
    static constexpr double bufferSeconds = 0.05;

    PulseSpeechPlayer(core::PulseContext& context, core::Scheduler& mainThread);
    ~PulseSpeechPlayer() override;
    PulseSpeechPlayer(const PulseSpeechPlayer&) = delete;
    PulseSpeechPlayer& operator=(const PulseSpeechPlayer&) = delete;

    Start play(const core::SynthesizedSpeech& speech, float volume, std::function<void()> finished) override;
    void stop() override;

private:
    class Playback;
    struct Lines;

    void onEnded(quint64 line);

    core::PulseContext& context_;
    core::Scheduler& mainThread_;
    // Made and destroyed under the loop lock.
    std::unique_ptr<Playback> playback_;
    std::function<void()> finished_;
    // The current line's number; posted ends of other lines are ignored.
    std::shared_ptr<Lines> lines_;
};

} // namespace velmo::app
