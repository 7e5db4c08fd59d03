/*
 * Runs the audio side of a live session, from opening the microphone and the system audio to the
 * transcript lines made of what they hear. startSource() gives a source its recogniser, a capture
 * factory and a callback that sends updates into the update stream together with their speaker and
 * capture run. applyUpdate() folds an update into the assembler, stores what is committed and
 * publishes the changed turns. A committed line may then be transcribed a second time from its
 * audio, and applyRefinement() revises it when that result arrives. Stops and starts report
 * through `done` callbacks, so a restart is written as a chain in which each step begins the next.
 */
#include "Live/LiveSession.h"
#include "Runtime/Clock.h"
#include "Settings/AppSettings.h"
#include "Storage/Database.h"

#include <algorithm>

namespace velmo::core {

namespace {

// Seconds of audio history asked of a recogniser while refinement is on; refine() cuts its clips
// from that history.
constexpr double refinementHistorySeconds = 90;
// The names under which each input keeps its recogniser's warm start.
const QString defaultMicrophoneInput = QStringLiteral("default");
const QString systemAudioInput = QStringLiteral("system-audio");
// Seconds an update must span to be transcribed again: one from 3.0 to 3.5 keeps its first text,
// one from 3.0 to 4.0 goes on to refinement.
constexpr double shortestRefinedSpan = 0.8;
constexpr double refinementMargin = 0.3;
constexpr double refinementSimilarity = 0.5;

// The language part of a BCP-47 identifier ("en" of "en-US").
std::optional<QString> languageCode(const QString& identifier) {
    // Cuts at the hyphen and then at the underscore, so "en-US" and "en_US" both give "en". An
    // identifier that is empty or starts with a separator leaves nothing and gives nullopt.
    const auto code = identifier.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).trimmed();
    if (code.isEmpty()) {
        return std::nullopt;
    }
    return code;
}

using Continuation = std::function<void()>;

// `step` when `condition` holds, then `next`; `next` alone otherwise.
Continuation stepIf(bool condition, std::function<void(Continuation next)> step, Continuation next) {
    if (!condition) {
        return next;
    }
    // The step is handed `next` and has to call it when its work is finished; the chain goes no
    // further until it does.
    return [step = std::move(step), next = std::move(next)] { step(next); };
}

} // namespace

// With a practice setup the microphone is started even when its setting is off, and system audio
// is left out whatever its setting says. With `captureAudio` false neither starts, and `done`
// still runs.
void LiveSession::startSources(bool captureAudio, std::function<void()> done) {
    const bool practice = interviewer_.setup().has_value();
    const bool microphone = captureAudio && (practice || settings_.captureMicrophone());
    const bool systemAudio = captureAudio && !practice && settings_.captureSystemAudio();
    // Both start together; `done` follows the later of the two.
    auto remaining = std::make_shared<int>(int(microphone) + int(systemAudio));
    // Both callbacks are copies that share one counter through the pointer: with two sources it
    // goes from 2 to 1 to 0, and `done` runs at 0.
    auto oneDone = [remaining, done = std::move(done)] {
        if (--*remaining == 0 && done) {
            done();
        }
    };
    // With nothing to wait for, the counter is raised to 1 so that oneDone() brings it to 0 and
    // runs `done` now. From 0 it would drop to -1 and `done` would not be called.
    if (*remaining == 0) {
        ++*remaining;
        oneDone();
        return;
    }
    // The counter already holds both sources here, so a microphone start that reports back at once
    // cannot run `done` before system audio has been started.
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
    // Outside the run nothing may start: a capture started during the end would outlive it.
    if (!audioBackend_ || !updateStream_ || state_->hasEnded()) {
        if (done) {
            done();
        }
        return;
    }
    const double history = settings_.refineTranscript() ? refinementHistorySeconds : 0;
    LiveAudioSource::Parts parts;
    const QString& uid = settings_.microphoneUID();
    const QString inputDevice = speaker == Speaker::them ? systemAudioInput
                                : uid.isEmpty()          ? defaultMicrophoneInput
                                                         : uid;
    parts.recognizer =
        audioBackend_->makeRecognizer(state_->session().languageIdentifier, history, inputDevice);
    if (speaker == Speaker::me) {
        const bool voiceProcessing = settings_.voiceProcessing();
        // The factory holds its own copies of the device and the voice processing choice, so a
        // later change of the settings does not alter a start already under way. An empty uid is
        // passed on as nullopt, for no particular device.
        parts.makeCapture = [backend = audioBackend_, uid, voiceProcessing] {
            return backend->makeMicrophone(uid.isEmpty() ? std::nullopt : std::optional<QString>(uid),
                                           voiceProcessing);
        };
    } else {
        parts.makeCapture = [backend = audioBackend_] { return backend->makeSystemAudioTap(true); };
    }
    // The run goes along with each update, so one that is handled late can still be matched to the
    // capture that produced it.
    parts.onUpdate = [feed = updateStream_->feed(), speaker](const SpeechUpdate& update,
                                                             const CaptureRun& run) {
        feed.send(update, speaker, run);
    };
    source(speaker).start(std::move(parts), std::move(done));
}

void LiveSession::stopSources(std::function<void()> done) {
    // System audio is stopped only in the microphone's completion, and `done` goes to that second
    // stop. The lambda is mutable because it moves `done` out of its capture, which leaves it good
    // for one call.
    microphone_.stop([this, done = std::move(done)]() mutable { systemAudio_.stop(std::move(done)); });
}

void LiveSession::toggleMicrophone(std::function<void()> done) {
    assertMainThread();
    toggleSource(Speaker::me, std::move(done));
}

void LiveSession::toggleSystemAudio(std::function<void()> done) {
    assertMainThread();
    toggleSource(Speaker::them, std::move(done));
}

// Turning a source off stores the choice once the stop has finished. Turning it on stores the
// choice first, so it stays on in the settings even if the start does not succeed.
void LiveSession::toggleSource(Speaker speaker, std::function<void()> done) {
    const auto store = [this, speaker](bool capture) {
        if (speaker == Speaker::me) {
            settings_.setCaptureMicrophone(capture);
        } else {
            settings_.setCaptureSystemAudio(capture);
        }
    };
    if (source(speaker).state().isActive()) {
        source(speaker).stop([store, done = std::move(done)] {
            store(false);
            if (done) {
                done();
            }
        });
        return;
    }
    store(true);
    startSource(speaker, std::move(done));
}

void LiveSession::selectMicrophone(const QString& uid, std::function<void()> done) {
    assertMainThread();
    settings_.setMicrophoneUID(uid);
    const auto& state = microphone_.state();
    // An inactive microphone needs only the saved setting, which its next start reads. A failed
    // one is restarted as well, so picking a device also serves as another try.
    if (!state.isActive() && state.kind() != AudioSourceState::Kind::failed) {
        if (done) {
            done();
        }
        return;
    }
    // The start reads the new device.
    microphone_.stop([this, done = std::move(done)] { startSource(Speaker::me, done); });
}

void LiveSession::setLanguage(const QString& identifier, std::function<void()> done) {
    assertMainThread();
    if (identifier == state_->session().languageIdentifier) {
        if (done) {
            done();
        }
        return;
    }
    // The session takes the new language before the restarts below, because startSource() reads it
    // from there.
    updateSession([&identifier](Session& session) { session.languageIdentifier = identifier; });
    // Both are read before the first stop, since a stopped source no longer tells that it has to
    // be started again.
    const bool microphone = microphone_.state().isActive();
    const bool systemAudio = systemAudio_.state().isActive();
    // Each start makes a recogniser for the new language.
    auto startMicrophone = stepIf(
        microphone, [this](Continuation next) { startSource(Speaker::me, next); }, done ? done : [] {});
    auto startSystemAudio = stepIf(
        systemAudio, [this](Continuation next) { startSource(Speaker::them, next); }, startMicrophone);
    auto stopSystemAudio = stepIf(
        systemAudio, [this](Continuation next) { systemAudio_.stop(next); }, startSystemAudio);
    auto stopMicrophone = stepIf(
        microphone, [this](Continuation next) { microphone_.stop(next); }, stopSystemAudio);
    // The chain was built from its end. With both sources active it stops the microphone, stops
    // system audio, starts system audio, starts the microphone and calls `done`; with neither,
    // this call is `done` itself. The empty lambda stands in for a missing `done`, because calling
    // an empty std::function throws.
    stopMicrophone();
}

void LiveSession::clearTranscript() {
    assertMainThread();
    assembler_.clear();
    state_->setTurns({});
    // Line writes still waiting go before the stored lines are deleted; a later retry would
    // otherwise bring cleared lines back.
    pending_.discardAll(PendingWrites::Record::transcriptLine);
    noteStored(database_->deleteSegments(state_->session().id));
    answers_.transcriptCleared();
    show(QStringLiteral("Transcript cleared"));
}

void LiveSession::storeSegment(const TranscriptSegment& segment) {
    if (state_->session().saveTranscript) {
        // The write is keyed by the segment's id, so a newer version of a line replaces one that
        // is still waiting. It holds its own copy of the segment because it may run again long
        // after this call.
        noteStored(
            pending_.write(PendingWrites::Record::transcriptLine, segment.id,
                           [database = database_, segment] { return database->saveSegment(segment); }));
    }
}

// Enters a line that arrives as text, not as sound, and stamps it with the current time. If the
// assembler makes no segment of it, nothing is stored, published or scheduled. The returned
// segment carries the id that endInterviewerLine() needs.
std::optional<TranscriptSegment> LiveSession::addInterviewerLine(const QString& line, bool answerable) {
    const auto segment = assembler_.append(line, Speaker::them, clock_.now());
    if (!segment) {
        return std::nullopt;
    }
    storeSegment(*segment);
    publishTurns();
    if (answerable) {
        answers_.scheduleAutoAnswer();
    }
    return segment;
}

void LiveSession::endInterviewerLine(const QString& segmentID, double at) {
    // The line is stored again under the same id, now with its end. An id for which the assembler
    // returns no line changes nothing.
    if (const auto line = assembler_.setEnd(segmentID, at)) {
        answers_.keepCovered(*line);
        storeSegment(*line);
        publishTurns();
    }
}

void LiveSession::publishTurns() {
    // Only the tail from the first changed turn is sent. With 40 turns and the first change at
    // index 38, turns 38 and 39 are handed over and the 38 before them stay untouched.
    const auto from = assembler_.takeFirstChangedTurn();
    state_->replaceTurnsFrom(from, assembler_.turnsFrom(from));
}

void LiveSession::reportLevel(float level, Speaker speaker) {
    if (speaker == Speaker::me) {
        state_->setMicrophoneLevel(level);
    } else {
        state_->setSystemAudioLevel(level);
    }
}

void LiveSession::ingest(const SpeechUpdate& update, Speaker speaker) {
    assertMainThread();
    // Uses the run the source has now; applyUpdate() takes the run as a parameter so that an
    // update can also be placed by the run it came from.
    applyUpdate(update, speaker, source(speaker).run());
}

void LiveSession::applyUpdate(const SpeechUpdate& update, Speaker speaker,
                              const std::optional<CaptureRun>& run) {
    // The microphone can pick up the practice interviewer's own voice, so updates heard meanwhile
    // are dropped before they could become the candidate's lines.
    if (speaker == Speaker::me && isPractice() && interviewer_.isAudible()) {
        return;
    }
    // Offsets in an update count from the start of its stream, so they need that start to become
    // times. Without a run the session's start serves, and failing that the current time.
    const double base = run ? run->streamStart : state_->session().startedAt.value_or(clock_.now());
    const auto outcome = assembler_.apply(update, speaker, base);
    switch (outcome.kind) {
    case TranscriptAssembler::Outcome::Kind::volatileChanged:
    case TranscriptAssembler::Outcome::Kind::droppedAsEcho:
        publishTurns();
        if (speaker == Speaker::them) {
            // No check runs while the other side is still talking.
            answers_.postponeCheck();
        } else {
            interviewer_.candidateSpeaking();
        }
        break;
    case TranscriptAssembler::Outcome::Kind::committed:
        // The segment must be present for this kind of outcome, as it is used here and below
        // without a test.
        storeSegment(*outcome.segment);
        publishTurns();
        if (speaker == Speaker::them) {
            answers_.scheduleAutoAnswer();
            refine(*outcome.segment, update, speaker, run);
        } else {
            refine(*outcome.segment, update, speaker, run);
            interviewer_.candidatePaused();
        }
        break;
    case TranscriptAssembler::Outcome::Kind::ignored:
        break;
    }
}

// Asks for a second transcription of a committed line. Where the setting is off, the remark is too
// short, or no service or audio can be had, the line keeps its first text.
void LiveSession::refine(const TranscriptSegment& segment, const SpeechUpdate& update, Speaker speaker,
                         const std::optional<CaptureRun>& run) {
    if (!settings_.refineTranscript() || update.endOffset - update.startOffset < shortestRefinedSpan ||
        !refinerProvider_) {
        return;
    }
    auto service = refinerProvider_();
    if (!service) {
        return;
    }
    // The margin keeps words at the edges from being cut: an update from 12.0 to 14.5 asks for
    // 11.7 to 14.8, and one that starts at 0.2 is held at 0 instead of -0.1.
    const double from = std::max(0.0, update.startOffset - refinementMargin);
    const double to = update.endOffset + refinementMargin;
    std::optional<QByteArray> clip;
    if (refinementAudio_) {
        clip = refinementAudio_(speaker, from, to);
    } else if (auto* recognizer = run ? source(speaker).recognizer(run->id) : nullptr) {
        // Only the recogniser that heard the update holds its audio at those offsets.
        clip = recognizer->recentAudio(from, to);
    }
    if (!clip) {
        return;
    }
    const auto code = languageCode(state_->session().languageIdentifier);
    // The callback has to capture the token before the task exists, so no other task may be added
    // between here and add(); the assertion below checks this.
    const auto token = refinementTasks_.nextToken();
    auto request = service->transcribe(
        *clip, code, [this, id = segment.id, speaker, code, token](TranscriptRefining::Result result) {
            applyRefinement(id, speaker, code, token, result);
            // The end waits for the whole task, revision included.
            refinementTasks_.settleIfIdle();
        });
    // The task list takes over the service and the request, which have to outlive this function
    // while the transcription runs.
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
    // Without a revised line the first text stays, and nothing is stored, counted or published.
    const auto revised = assembler_.revise(segmentID, text, refinementSimilarity);
    if (!revised) {
        return;
    }
    storeSegment(*revised);
    state_->setRefinedSegments(state_->refinedSegments() + 1);
    publishTurns();
    if (speaker == Speaker::them) {
        answers_.reopen(*revised);
    }
}

} // namespace velmo::core
