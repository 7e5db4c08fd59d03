#include "Live/LiveSession.h"
#include "Runtime/Clock.h"
#include "Settings/AppSettings.h"
#include "Storage/Database.h"

#include <algorithm>

namespace velmo::core {

namespace {

constexpr double levelInterval = 0.08;
constexpr double refinementHistorySeconds = 90;
constexpr double shortestRefinedSpan = 0.8;
constexpr double refinementMargin = 0.3;
constexpr double refinementSimilarity = 0.5;

// The language part of a BCP-47 identifier ("en" of "en-US").
std::optional<QString> languageCode(const QString& identifier) {
    const auto code = identifier.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).trimmed();
    if (code.isEmpty()) {
        return std::nullopt;
    }
    return code;
}

} // namespace

void LiveSession::startSources(bool captureAudio, std::function<void()> done) {
    const bool practice = practiceSetup_.has_value();
    const bool microphone = captureAudio && (practice || settings_.captureMicrophone());
    const bool systemAudio = captureAudio && !practice && settings_.captureSystemAudio();
    // Both start together; `done` follows the later of the two.
    auto remaining = std::make_shared<int>(int(microphone) + int(systemAudio));
    auto oneDone = [remaining, done = std::move(done)] {
        if (--*remaining == 0 && done) {
            done();
        }
    };
    if (*remaining == 0) {
        ++*remaining;
        oneDone();
        return;
    }
    if (microphone) {
        startSource(Speaker::me, oneDone);
    }
    if (systemAudio) {
        startSource(Speaker::them, oneDone);
    }
}

LiveAudioSource& LiveSession::source(Speaker speaker) {
    return speaker == Speaker::me ? microphone_ : systemAudio_;
}

void LiveSession::startSource(Speaker speaker, std::function<void()> done) {
    if (!audioBackend_ || !updateStream_) {
        if (done) {
            done();
        }
        return;
    }
    const double history = settings_.refineTranscript() ? refinementHistorySeconds : 0;
    LiveAudioSource::Parts parts;
    parts.recognizer = audioBackend_->makeRecognizer(state_->session().languageIdentifier, history);
    if (speaker == Speaker::me) {
        const auto& uid = settings_.microphoneUID();
        const bool voiceProcessing = settings_.voiceProcessing();
        parts.makeCapture = [backend = audioBackend_, uid, voiceProcessing] {
            return backend->makeMicrophone(uid.isEmpty() ? std::nullopt : std::optional<QString>(uid),
                                           voiceProcessing);
        };
    } else {
        parts.makeCapture = [backend = audioBackend_] { return backend->makeSystemAudioTap(true); };
    }
    parts.onUpdate = [feed = updateStream_->feed(), speaker](const SpeechUpdate& update) {
        feed.send(update, speaker);
    };
    source(speaker).start(std::move(parts), std::move(done));
}

void LiveSession::stopSources(std::function<void()> done) {
    microphone_.stop([this, done = std::move(done)]() mutable { systemAudio_.stop(std::move(done)); });
}

void LiveSession::reportLevel(float level, Speaker speaker) {
    const double now = clock_.monotonicNow();
    if (level != 0) {
        auto last = levelThrottle_.find(speaker);
        if (last != levelThrottle_.end() && now - last->second < levelInterval) {
            return;
        }
        levelThrottle_[speaker] = now;
    }
    if (speaker == Speaker::me) {
        state_->setMicrophoneLevel(level);
    } else {
        state_->setSystemAudioLevel(level);
    }
}

bool LiveSession::isInterviewerAudible() const {
    return state_->practice() == PracticeState::speaking ||
           (ignoreMicrophoneUntil_ && clock_.now() < *ignoreMicrophoneUntil_);
}

void LiveSession::ingest(const SpeechUpdate& update, Speaker speaker) {
    if (speaker == Speaker::me && isPractice() && isInterviewerAudible()) {
        return;
    }
    const auto& session = state_->session();
    const double base = source(speaker).streamStart().value_or(session.startedAt.value_or(clock_.now()));
    const auto outcome = assembler_.apply(update, speaker, base);
    switch (outcome.kind) {
    case TranscriptAssembler::Outcome::Kind::volatileChanged:
    case TranscriptAssembler::Outcome::Kind::droppedAsEcho:
        state_->setTurns(assembler_.turns(true));
        if (speaker == Speaker::them) {
            // No check runs while the other side is still talking.
            if (state_->autoAnswer() == AutoAnswerStatus::checking) {
                scheduleAutoAnswer();
            }
        } else if (isPracticeState(PracticeState::listening) || isPracticeState(PracticeState::coding)) {
            // The practice timers count from the end of the candidate's speech.
            practiceAdvanceTask_.cancel();
        }
        break;
    case TranscriptAssembler::Outcome::Kind::committed:
        if (session.saveTranscript) {
            noteStored(database_->saveSegment(*outcome.segment));
        }
        state_->setTurns(assembler_.turns(true));
        if (speaker == Speaker::them) {
            scheduleAutoAnswer();
            refine(*outcome.segment, update, speaker);
        } else {
            refine(*outcome.segment, update, speaker);
            if (isPracticeState(PracticeState::listening)) {
                schedulePracticeAdvance();
            } else if (isPracticeState(PracticeState::coding)) {
                scheduleClarification();
            }
        }
        break;
    case TranscriptAssembler::Outcome::Kind::ignored:
        break;
    }
}

void LiveSession::refine(const TranscriptSegment& segment, const SpeechUpdate& update, Speaker speaker) {
    if (!settings_.refineTranscript() || update.endOffset - update.startOffset < shortestRefinedSpan ||
        !refinerProvider_) {
        return;
    }
    auto service = refinerProvider_();
    if (!service) {
        return;
    }
    const double from = std::max(0.0, update.startOffset - refinementMargin);
    const double to = update.endOffset + refinementMargin;
    std::optional<QByteArray> clip;
    if (refinementAudio_) {
        clip = refinementAudio_(speaker, from, to);
    } else if (auto* recognizer = source(speaker).recognizer()) {
        clip = recognizer->recentAudio(from, to);
    }
    if (!clip) {
        return;
    }
    const auto code = languageCode(state_->session().languageIdentifier);
    const auto token = refinementTasks_.nextToken();
    auto request = service->transcribe(
        *clip, code, [this, id = segment.id, speaker, code, token](TranscriptRefining::Result result) {
            applyRefinement(id, speaker, code, token, result);
            // The end waits for the whole task, revision included.
            refinementTasks_.settleIfIdle();
        });
    const auto held = refinementTasks_.add(segment.id, std::move(service), std::move(request));
    Q_ASSERT(held == token);
}

void LiveSession::applyRefinement(const QString& segmentID, Speaker speaker,
                                  const std::optional<QString>& code, RefinementTasks::Token token,
                                  const TranscriptRefining::Result& result) {
    // A task cut off by the end, or replaced, applies nothing.
    if (!refinementTasks_.finish(segmentID, token) || !result) {
        return;
    }
    QString text = *result;
    if (code == QStringLiteral("en")) {
        text = TranscriptAssembler::latinised(text);
    }
    text = TranscriptAssembler::withoutSoundTags(text);
    const auto revised = assembler_.revise(segmentID, text, refinementSimilarity);
    if (!revised) {
        return;
    }
    if (state_->session().saveTranscript) {
        noteStored(database_->saveSegment(*revised));
    }
    state_->setRefinedSegments(state_->refinedSegments() + 1);
    state_->setTurns(assembler_.turns(true));
    // A corrected remark not yet answered counts as unanswered again.
    if (speaker == Speaker::them && settings_.autoAnswer() &&
        (!answeredThrough_ || revised->endedAt > *answeredThrough_)) {
        if (dismissedThrough_ && *dismissedThrough_ >= revised->endedAt) {
            dismissedThrough_ = revised->endedAt - 0.001;
        }
        scheduleAutoAnswer();
    }
}

} // namespace velmo::core
