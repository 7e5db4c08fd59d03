/*
 * Takes one line at a time through two asynchronous stages: getting the speech, from the cloud or
 * the system voice, and then playing it. Each line has a number that its callbacks bring back, so
 * a late callback can be told from one for the current line. Whether a line was played, stopped or
 * could not be said, release() drops it and posts the caller's report to the main thread instead
 * of calling it directly.
 */
#include "Services/InterviewerVoice.h"

#include "Runtime/Scheduler.h"

#include <algorithm>
#include <utility>

namespace velmo::app {

// The caller's hold on one line: its report, and what to do when the caller lets go first.
class InterviewerVoice::Report final : public core::Timer::Control {
public:
    Report(std::function<void()> done, std::function<void()> abandon)
        : done_(std::move(done)), abandon_(std::move(abandon)) {}

    // The callback is cleared first, so a run() that is already posted finds nothing to call.
    // Emptying abandon_ before calling it makes a second cancel() do nothing.
    void cancel() override {
        done_ = nullptr;
        if (auto abandon = std::exchange(abandon_, nullptr)) {
            abandon();
        }
    }
    bool isPending() const override { return bool(done_); }

    // Clearing abandon_ means a cancel() from inside the callback, or later, no longer reaches the
    // voice.
    void run() {
        abandon_ = nullptr;
        if (auto done = std::exchange(done_, nullptr)) {
            done();
        }
    }

private:
    std::function<void()> done_;
    std::function<void()> abandon_;
};

struct InterviewerVoice::Line {
    quint64 id = 0;
    std::shared_ptr<Report> report;
    // Kept for the cloud request it runs.
    std::shared_ptr<core::SpeechSynthesizing> synthesizer;
    // The cloud request or the system voice's rendering, while it runs.
    core::RequestHandle request;
    // Set once the player has accepted the speech; it decides whether stop() must silence the
    // player and whether a cancelled handle may still drop the line.
    bool playing = false;
};

InterviewerVoice::InterviewerVoice(core::Scheduler& mainThread, SynthesizerProvider synthesizer,
                                   std::shared_ptr<SpeechPlayer> player,
                                   std::shared_ptr<SystemVoice> systemVoice)
    : mainThread_(mainThread), synthesizer_(std::move(synthesizer)), player_(std::move(player)),
      systemVoice_(std::move(systemVoice)) {}

InterviewerVoice::~InterviewerVoice() {
    // The posted report holds no pointer to the voice, so the last caller can still be released
    // after the voice is gone.
    stop();
}

void InterviewerVoice::setVolume(float volume) {
    // A value of 1.5 becomes 1. The volume is read when playback starts, so a change also reaches
    // a line whose speech is still being prepared.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

core::Timer InterviewerVoice::speak(const QString& text, std::function<void()> done) {
    stop();
    lastCloudError_.reset();
    const quint64 id = ++lines_;
    auto report = std::make_shared<Report>(std::move(done), [alive = std::weak_ptr(alive_), this, id] {
        if (alive.lock()) {
            abandon(id);
        }
    });
    line_ = std::make_unique<Line>();
    line_->id = id;
    line_->report = report;
    line_->synthesizer = synthesizer_ ? synthesizer_() : nullptr;
    if (line_->synthesizer) {
        line_->request =
            line_->synthesizer->synthesize(text, [this, id, text](core::SpeechSynthesizing::Result result) {
                onCloudSpeech(id, text, std::move(result));
            });
    } else {
        speakWithSystemVoice(text);
    }
    // The local copy keeps the report alive for the handle even if the line was already released
    // above, as happens with neither voice available.
    return core::Timer(report);
}

void InterviewerVoice::stop() {
    if (!line_) {
        return;
    }
    if (line_->playing) {
        player_->stop();
    }
    release();
}

void InterviewerVoice::onCloudSpeech(quint64 id, const QString& text,
                                     core::SpeechSynthesizing::Result result) {
    if (!isCurrent(id)) {
        return;
    }
    if (!result) {
        // A failure without details leaves lastCloudError_ empty but still falls back to the
        // system voice.
        if (result.error().error) {
            lastCloudError_ = result.error().error->description();
        }
        // The line keeps its number and report, so the caller's handle stays valid across the
        // change of voice.
        speakWithSystemVoice(text);
        return;
    }
    const core::SynthesizedSpeech& speech = result.value();
    switch (player_->play(speech, volume_, playedCallback(id))) {
    case SpeechPlayer::Start::playing:
        line_->playing = true;
        lastDuration_ = speech.duration();
        lastSource_ = Source::cloud;
        break;
    case SpeechPlayer::Start::unplayable:
        lastCloudError_ = unplayableSpeech;
        speakWithSystemVoice(text);
        break;
    case SpeechPlayer::Start::refused:
        // The line counts as said.
        lastDuration_ = speech.duration();
        lastSource_ = Source::cloud;
        release();
        break;
    }
}

// Needs a current line. The source is set before rendering starts, so it reads system even when
// nothing is heard.
void InterviewerVoice::speakWithSystemVoice(const QString& text) {
    lastSource_ = Source::system;
    if (!systemVoice_) {
        release();
        return;
    }
    const quint64 id = line_->id;
    line_->request = systemVoice_->render(
        text, [this, id](SystemVoice::Result speech) { onSystemSpeech(id, std::move(speech)); });
}

void InterviewerVoice::onSystemSpeech(quint64 id, SystemVoice::Result speech) {
    if (!isCurrent(id)) {
        return;
    }
    // There is no further voice to fall back to: a failed rendering or any start other than
    // playing ends the line.
    if (speech && player_->play(*speech, volume_, playedCallback(id)) == SpeechPlayer::Start::playing) {
        line_->playing = true;
        return;
    }
    release();
}

std::function<void()> InterviewerVoice::playedCallback(quint64 id) {
    return [alive = std::weak_ptr(alive_), this, id] {
        if (alive.lock()) {
            onPlayed(id);
        }
    };
}

void InterviewerVoice::onPlayed(quint64 id) {
    if (isCurrent(id) && line_->playing) {
        release();
    }
}

void InterviewerVoice::abandon(quint64 id) {
    // Once heard, a line plays on until it ends or stop() silences it.
    if (isCurrent(id) && !line_->playing) {
        // No report is posted, because cancel() has already cleared the caller's callback.
        line_.reset();
    }
}

void InterviewerVoice::release() {
    // Needs a current line. The report is moved out first so that it outlives the line.
    std::shared_ptr<Report> report = std::move(line_->report);
    // Dropping the line cancels its request; its late reports find another line or none.
    line_.reset();
    mainThread_.post([report = std::move(report)] { report->run(); });
}

bool InterviewerVoice::isCurrent(quint64 id) const {
    return line_ && line_->id == id;
}

} // namespace velmo::app
