#pragma once

#include "AI/AnswerEngine.h"
#include "AI/AnswerEngineError.h"
#include "Live/CapturedScreen.h"
#include "Live/GenerationRequest.h"
#include "Live/GenerationTask.h"
#include "Live/LiveSessionDependencies.h"
#include "Live/LiveState.h"
#include "Live/TaskSlot.h"
#include "Models/AIMessage.h"
#include "Models/TranscriptSegment.h"
#include "Runtime/Expected.h"
#include "Storage/SQLiteError.h"
#include "Transcript/TranscriptAssembler.h"

#include <QString>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace velmo::core {

// Every answer of a live session comes from here: the ones the user asks for (the latest remarks,
// another angle, the screen, a chat message) and the automatic ones that follow the other side's
// remarks. One generation runs at a time; each new one closes the one before. The marks up to
// which the other side's remarks count as answered, or as needing no answer, live here too.
//
// Writes the answer fields of the live state (messages, the shown answer, the automatic-answer
// status, generating and capturing, the chat's screenshots) and reads the transcript. Main thread
// only; every pending task sits in a slot of its own, so a report of a replaced one does nothing.
class AnswerGenerator {
public:
    // What the generator hands back to the session.
    struct Events {
        std::function<void(const QString& notice)> notice;
        // Every answer to store or delete; the session stores it and decides what the user hears of
        // a failure.
        std::function<void(const AIMessage& message)> save;
        std::function<void(const QString& messageID)> remove;
    };

    static constexpr int maxAttachedScreens = 4;
    // An answer streaming in is stored at most this often, so that a crash keeps its text.
    static constexpr double progressSaveInterval = 1.0;

    // Shows the complete answers of earlier runs, the newest in the panel. The marks start at the
    // latest end of the other side's stored remarks: what was said before this run counts as
    // answered. The state, the transcript and the dependencies' references outlive the generator.
    AnswerGenerator(LiveState& state, const TranscriptAssembler& transcript,
                    const LiveSessionDependencies& dependencies, double autoAnswerDelay, Events events);
    AnswerGenerator(const AnswerGenerator&) = delete;
    AnswerGenerator& operator=(const AnswerGenerator&) = delete;

    std::optional<double> answeredThrough() const { return answeredThrough_; }
    std::optional<double> dismissedThrough() const { return dismissedThrough_; }

    void requestAnswer();
    // `shownAnswer`: the content of the answer shown now, when there is one.
    void requestAnotherAngle(const std::optional<QString>& shownAnswer);
    void requestScreenAnswer();
    // Stops the running answer: what it had so far is kept as complete, an empty one disappears.
    void cancel();
    void clearAnswers();

    void attachScreenToChat();
    void removeAttachedScreen(const QUuid& id);
    void sendChat();

    void toggleAutoAnswer();
    // Restarts the wait before the next check of the other side's remarks.
    void scheduleAutoAnswer();
    // The other side is still talking: a check that waits starts its wait again.
    void postponeCheck();
    // A remark that grew longer once covered (an interviewer's line once said) stays covered: the
    // marks and the running answer's cover move to its new end.
    void keepCovered(const TranscriptSegment& remark);
    // A corrected remark of the other side that is not yet answered counts as unanswered again.
    void reopen(const TranscriptSegment& remark);
    // The transcript was emptied: no check waits any more.
    void transcriptCleared();
    // The end of the run: the running answer and the pending check stop.
    void stop();

private:
    // Tests of the transcript flow set the marks.
    friend class LiveSessionProbe;

    // What the running generation needs between the engine's reports.
    struct Generation {
        std::shared_ptr<AnswerEngine> engine;
        AnswerRequest request;
        AIMessage message;
        bool automatic = false;
        // False while a confirming attempt has not yet shown that it is an answer.
        bool shown = false;
        std::optional<double> covers;
    };
    using GenerationToken = TaskSlot<GenerationTask>::Token;

    // The other side's remarks not yet answered or dismissed, without small talk and call
    // logistics (`substance` is nothing when that leaves no text), and the latest end among them.
    struct Remarks {
        std::optional<QString> substance;
        double through = 0;
    };

    // The resting status: waiting while automatic answers are on, else off.
    void settleAutoAnswer();
    void evaluateAutoAnswer();
    std::optional<Remarks> unansweredRemarks() const;
    // Shows "No question" for a moment.
    void markNoQuestion();
    // The one pending wait of automatic answers; replaces the one before.
    void waitForAutoAnswer(double seconds, void (AnswerGenerator::*then)());
    std::optional<double> latestRemarkEnd() const;
    // After an answer or an attempt ended: a check skipped meanwhile runs now.
    void recheckIfPending();

    std::shared_ptr<AnswerEngine> engine() const;
    // A screenshot's image goes with a request only to an engine that reads images, when allowed.
    bool sendsImageTo(const std::shared_ptr<AnswerEngine>& engine) const;
    void generate(const GenerationRequest& request);
    std::shared_ptr<Generation> prepare(const GenerationRequest& request,
                                        std::shared_ptr<AnswerEngine> engine) const;
    // Streams the reply once the engine is known to be available.
    void begin(GenerationToken token);
    void streamGeneration(GenerationToken token);
    void receivePiece(GenerationToken token, const QString& piece);
    // Stores the shown answer as it stands within progressSaveInterval, unless a store waits.
    void saveProgressSoon();
    // A confirming attempt reads its reply so far: the no-question marker, an answer, or too
    // little to tell.
    void confirm(Generation& generation);
    void endGeneration(GenerationToken token, const AnswerStream::End& end);
    void failGeneration(const AnswerEngineError& error);
    void present(const AIMessage& message, bool automatic, std::optional<double> covers);
    void complete(const QString& messageID, AIMessageStatus status, const std::optional<QString>& error);
    void finishWithoutAnswer(const std::optional<QString>& error, std::optional<double> covers);
    // Drops the running generation and its handles; its message stays as it is.
    void dropGeneration();
    // A message cut off keeps what it had and is stored as complete; an empty one disappears.
    void closeStreamingMessages();
    qsizetype indexOfMessage(const QString& id) const;
    // Takes a screenshot; `done` runs with it, or after the failure was told.
    void captureScreen(std::function<void(CapturedScreen)> done);

    LiveState& state_;
    const TranscriptAssembler& transcript_;
    AppSettings& settings_;
    std::shared_ptr<Database> database_;
    const Clock& clock_;
    Scheduler& scheduler_;
    LiveSessionDependencies::EngineProvider engineProvider_;
    std::shared_ptr<ScreenCapturing> screenCapturer_;
    const double autoAnswerDelay_;
    Events events_;

    std::optional<double> answeredThrough_;
    std::optional<double> dismissedThrough_;
    bool autoRecheckPending_ = false;
    std::optional<QString> verifiedEngine_;
    TaskSlot<> autoAnswerTask_;
    // Declared before its handles, so that the engine outlives the stream it feeds.
    std::shared_ptr<Generation> generation_;
    TaskSlot<GenerationTask> generationTask_;
    TaskSlot<> progressSave_;
    bool progressSavePending_ = false;
    std::map<std::uint64_t, Timer> screenCaptures_;
    std::uint64_t nextScreenCapture_ = 0;
};

} // namespace velmo::core
