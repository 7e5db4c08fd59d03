#pragma once

#include "AI/AnswerEngine.h"
#include "Live/LiveAudioBackend.h"
#include "Live/ScreenCapturing.h"
#include "Models/Speaker.h"
#include "Speech/TranscriptRefining.h"
#include "Voice/VoiceOutput.h"

#include <QByteArray>
#include <functional>
#include <memory>
#include <optional>

namespace velmo::core {

class AppSettings;
class Clock;
class Database;
class Scheduler;

// The services a live session works with. The settings, database, clock, scheduler and audio
// back-end outlive the session; the providers are called on the main thread.
struct LiveSessionDependencies {
    using EngineProvider = std::function<std::shared_ptr<AnswerEngine>()>;
    using RefinerProvider = std::function<std::shared_ptr<TranscriptRefining>()>;
    // Speaker, from and to (stream offsets in seconds): the WAV clip to re-transcribe, or nothing.
    using RefinementAudio = std::function<std::optional<QByteArray>(Speaker speaker, double from, double to)>;

    AppSettings& settings;
    std::shared_ptr<Database> database;
    const Clock& clock;
    Scheduler& scheduler;
    // Asked for a fresh engine for every request; without one nothing is answered.
    EngineProvider engineProvider = {};
    // Without one no screenshot can be taken.
    std::shared_ptr<ScreenCapturing> screenCapturer = nullptr;
    // Without one nothing is re-transcribed.
    RefinerProvider refinerProvider = {};
    // When set, it supplies the audio to re-transcribe instead of the recogniser's history.
    RefinementAudio refinementAudio = {};
    // Speaks the practice interviewer's lines.
    std::shared_ptr<VoiceOutput> voice = nullptr;
    // Without one no source can start; speech then comes only through LiveSession::ingest().
    std::shared_ptr<LiveAudioBackend> audioBackend = nullptr;
};

} // namespace velmo::core
