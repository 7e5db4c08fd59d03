#pragma once

#include "Models/EnumText.h"
#include "Services/SpeechPlayer.h"
#include "Services/SystemVoice.h"
#include "Voice/SpeechSynthesizing.h"
#include "Voice/VoiceOutput.h"

#include <QString>
#include <memory>
#include <optional>

namespace velmo::core {
class Scheduler;
}

namespace velmo::app {

// The practice interviewer's voice: each line is spoken by the cloud speech service when one is
// available, else, or when the cloud fails, by the system voice; both play through one player.
//
// One line at a time: a new line stops the one before. The caller of speak() is released exactly
// once, on the main thread, when the line has been played, was stopped or replaced, or could not
// be said at all; a line whose handle is cancelled before it is heard is dropped without a sound.
// Reports of the cloud, the system voice or the player that belong to a line no longer current
// are ignored. Main thread; `mainThread` must outlive the voice.
class InterviewerVoice final : public core::VoiceOutput {
public:
    enum class Source { none, cloud, system };

    // Asked afresh for every line; null when the cloud cannot be used.
    using SynthesizerProvider = std::function<std::shared_ptr<core::SpeechSynthesizing>()>;

    InterviewerVoice(core::Scheduler& mainThread, SynthesizerProvider synthesizer,
                     std::shared_ptr<SpeechPlayer> player, std::shared_ptr<SystemVoice> systemVoice);
    ~InterviewerVoice() override;
    InterviewerVoice(const InterviewerVoice&) = delete;
    InterviewerVoice& operator=(const InterviewerVoice&) = delete;

    [[nodiscard]] core::Timer speak(const QString& line, std::function<void()> done) override;
    void stop() override;

    // Applied to every line from the next one on; 0 mutes.
    float volume() const { return volume_; }
    void setVolume(float volume);

    // Which voice spoke the last line.
    Source lastSource() const { return lastSource_; }
    // Seconds of the last cloud speech; a system-voice line leaves it.
    double lastDuration() const { return lastDuration_; }
    // Why the cloud did not speak the current or last line; cleared when a line starts.
    const std::optional<QString>& lastCloudError() const { return lastCloudError_; }

    static inline const QString unplayableSpeech =
        QStringLiteral("The synthesised speech could not be played.");

private:
    class Report;
    struct Line;

    void speakWithSystemVoice(const QString& text);
    void onCloudSpeech(quint64 id, const QString& text, core::SpeechSynthesizing::Result result);
    void onSystemSpeech(quint64 id, SystemVoice::Result speech);
    void onPlayed(quint64 id);
    void abandon(quint64 id);
    void release();
    bool isCurrent(quint64 id) const;
    std::function<void()> playedCallback(quint64 id);

    core::Scheduler& mainThread_;
    SynthesizerProvider synthesizer_;
    std::shared_ptr<SpeechPlayer> player_;
    std::shared_ptr<SystemVoice> systemVoice_;
    std::unique_ptr<Line> line_;
    quint64 lines_ = 0;
    float volume_ = 1.0f;
    Source lastSource_ = Source::none;
    double lastDuration_ = 0;
    std::optional<QString> lastCloudError_;
    // Held weakly by callbacks that may outlive the voice.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace velmo::app

template <> struct velmo::core::EnumTable<velmo::app::InterviewerVoice::Source> {
    static constexpr bool listsAllCases = false;
    static constexpr EnumName<velmo::app::InterviewerVoice::Source> cases[] = {
        {velmo::app::InterviewerVoice::Source::none, "none"},
        {velmo::app::InterviewerVoice::Source::cloud, "cloud"},
        {velmo::app::InterviewerVoice::Source::system, "system"},
    };
};
