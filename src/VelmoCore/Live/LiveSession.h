#pragma once

#include "Live/AnswerGenerator.h"
#include "Live/CaptureRun.h"
#include "Live/ErrorText.h"
#include "Live/LiveAudioSource.h"
#include "Live/LiveSessionDependencies.h"
#include "Live/LiveSessionTiming.h"
#include "Live/LiveState.h"
#include "Live/PendingWrites.h"
#include "Live/PracticeInterviewer.h"
#include "Live/RefinementTasks.h"
#include "Live/ScrollDirection.h"
#include "Live/SpeechUpdateStream.h"
#include "Live/TaskSlot.h"
#include "Models/AIMessage.h"
#include "Models/PracticeSetup.h"
#include "Models/Session.h"
#include "Models/Speaker.h"
#include "Models/TranscriptSegment.h"
#include "Speech/SpeechUpdate.h"
#include "Speech/TranscriptRefining.h"
#include "Storage/SQLiteError.h"
#include "Transcript/TranscriptAssembler.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace velmo::core {

class AppSettings;
class Clock;
class Database;
class Scheduler;

// Runs one live or practice session from its start to its end: the published state the overlay
// shows (state()), the run (start, the one-second clock, notices, end) and the operations the
// overlay and the global shortcuts call. Construction resumes a session that ran before: its
// stored transcript, its complete answers and the point up to which the other side's remarks
// count as answered.
//
// The session itself runs the audio sources and the transcript; its answers come from an
// AnswerGenerator and, in practice mode, the interviewer is a PracticeInterviewer. Both write the
// state they own and reach back only through the callbacks the session gives them.
//
// Main thread only; debug builds assert it at every public operation. Every wait goes through the
// injected scheduler and clock, and every pending task sits in a field of its own kind (TaskSlot,
// RefinementTasks) whose generation token makes a callback of a cancelled or replaced task do
// nothing. Work on other threads (capture buffers, recogniser results) only posts to the main
// thread or sends into the update stream.
//
// Database failures never stop the session; the first one of a run is told once as a notice.
// Segments, answers and the session record that could not be stored stay in memory and are
// written again after the next write that succeeds (a heartbeat, every few seconds, is one) and
// at the end.
class LiveSession final : public QObject {
    Q_OBJECT

public:
    using Dependencies = LiveSessionDependencies;
    using Timing = LiveSessionTiming;
    using EngineProvider = Dependencies::EngineProvider;
    using RefinerProvider = Dependencies::RefinerProvider;
    using RefinementAudio = Dependencies::RefinementAudio;

    static constexpr int maxAttachedScreens = AnswerGenerator::maxAttachedScreens;
    // How long the end waits for re-transcriptions still out.
    static constexpr double refinementWaitLimit = 6.0;
    // How often a running session stores that it still runs.
    static constexpr double heartbeatInterval = 5.0;

    // Starts nothing.
    LiveSession(Session session, Dependencies dependencies, Timing timing = {});
    ~LiveSession() override;

    const LiveState& state() const { return *state_; }
    AppSettings& settings() const { return settings_; }

    // The fields that views and the application may write.
    void setCurrentIndex(qsizetype index);
    void setChatOpen(bool open);
    void setChatDraft(const QString& draft);
    void setHidden(bool hidden);
    void setPickingPosition(bool picking);

    // What the store still lacks and why ("3 transcript lines are not saved yet: the disk is
    // full"); empty when everything is stored.
    QString unsavedRecords() const { return pending_.summary(); }

    // The message at currentIndex, when there is one.
    std::optional<AIMessage> currentMessage() const;
    // A source is on (starting does not count).
    bool isTranscribing() const;
    int practiceQuestionsAsked() const { return state_->practiceProgress().mainAsked; }
    bool isPractice() const { return state_->practice().has_value(); }
    ScrollDirection scrollDirection() const { return scrollDirection_; }
    const std::optional<PracticeSetup>& practiceSetup() const { return interviewer_.setup(); }
    const QStringList& practiceProblemsGiven() const { return interviewer_.problemsGiven(); }
    // The end time up to which the other side's remarks count as answered, and as needing none.
    std::optional<double> answeredThrough() const { return answers_.answeredThrough(); }
    std::optional<double> dismissedThrough() const { return answers_.dismissedThrough(); }

    void showPreviousAnswer();
    void showNextAnswer();
    void showLatestAnswer();
    void scrollAnswer(ScrollDirection direction);
    void toggleChat();
    void toggleHidden();
    // Applies the change to the live session record in one step and saves it.
    void updateSession(const std::function<void(Session&)>& change);

    // Starts the run once; `done` runs when the audio sources have finished starting. `captureAudio`
    // false starts no source (speech then comes through ingest()); a practice set-up makes it a
    // practice session.
    void start(bool captureAudio, std::optional<PracticeSetup> practice, std::function<void()> done = {});
    // Ends the run once; `done` runs when everything is stopped and stored.
    void end(std::function<void()> done = {});
    // Ends the run at once, also while an end is under way, for a process that is going away and
    // can wait for nothing: the session is stored ended now, with the records still unsaved, and
    // answers still streaming are stored as interrupted. The sources are left to the process's end.
    void endNow();

    // Shows a transient notice on the overlay; a newer one replaces it at once.
    void show(const QString& notice);
    // 3.5 s, plus 0.05 s per character beyond 80, at most 12 s.
    static double noticeDuration(const QString& notice);

    // Applies one recognised update of a speaker to the transcript, timed from the speaker's
    // latest capture (or the session's start when it never captured).
    void ingest(const SpeechUpdate& update, Speaker speaker);

    // Switches one source off when it is starting or on, else on, and stores the choice for later
    // sessions; `done` runs when the source has stopped or finished starting.
    void toggleMicrophone(std::function<void()> done = {});
    void toggleSystemAudio(std::function<void()> done = {});
    // Stores the input device (empty: the system's default) and restarts the microphone with it
    // unless it is off.
    void selectMicrophone(const QString& uid, std::function<void()> done = {});
    // Changes the spoken language and restarts the active sources with recognisers for it.
    void setLanguage(const QString& identifier, std::function<void()> done = {});
    // Empties the transcript, in memory and stored; the sources keep running.
    void clearTranscript();

    // Switches automatic answers on or off (the preference is stored); the next remark of the other
    // side starts a check.
    void toggleAutoAnswer();
    // Answers the latest remarks now.
    void requestAnswer();
    // A different answer to the one shown.
    void requestAnotherAngle();
    // Takes a screenshot and answers what is on it.
    void requestScreenAnswer();
    // Stops the running answer: what it had so far is kept as complete, an empty one disappears.
    void cancelGeneration();
    // Removes every answer of this run, from the list and from the store.
    void clearAnswers();

    // Takes a screenshot for the next chat message (at most maxAttachedScreens).
    void attachScreenToChat();
    void removeAttachedScreen(const QUuid& id);
    // Sends the draft with the attached screenshots; an empty draft without screenshots does nothing.
    void sendChat();

    // Practice controls. Each does nothing in a state that does not accept it.
    //
    // The candidate is done answering (while listening).
    void finishPracticeAnswer();
    // Speaks the interviewer's last line again (while listening or coding, with a voice).
    void repeatPracticeQuestion();
    // Shares the screen after a test screenshot proves it can be captured, then asks for the
    // problem (while waiting for the screen).
    void sharePracticeScreen();
    void continueWithoutSharingScreen();
    // In any state.
    void stopSharingScreen();
    // While coding.
    void requestPracticeHint();
    void finishCoding();
    // Where the interview stands, for the practice bar.
    QString practiceStepLabel() const;

    // The user's text of an error.
    template <DescribableError Error> static QString describe(const Error& error) { return errorText(error); }

private:
    // Tests of the microphone gate and the answer marks set the fields of the parts that own them.
    friend class LiveSessionProbe;

    // Every public operation runs on the thread the session belongs to; debug builds check it.
    void assertMainThread() const { Q_ASSERT(QThread::currentThread() == thread()); }

    // The session record is live from now on, and stored.
    void markLive();
    // Echo suppression follows its preference during the run.
    void followEchoPreference();
    void tick();
    void scheduleTick();
    void scheduleHeartbeat();
    void storeHeartbeat();
    void finishEnd(std::function<void()> done);

    void startSources(bool captureAudio, std::function<void()> done);
    void startSource(Speaker speaker, std::function<void()> done);
    void stopSources(std::function<void()> done);
    void toggleSource(Speaker speaker, std::function<void()> done);
    LiveAudioSource& source(Speaker speaker);
    // Readings arrive already spaced by the source (one per capture interval at most).
    void reportLevel(float level, Speaker speaker);

    // Applies an update of the given capture run (none: the speaker never captured).
    void applyUpdate(const SpeechUpdate& update, Speaker speaker, const std::optional<CaptureRun>& run);
    // Publishes the turns that changed since the last time.
    void publishTurns();
    // Stores a segment when the session keeps its transcript.
    void storeSegment(const TranscriptSegment& segment);
    // Offers a committed segment for re-transcription; its audio is cut from the recogniser of the
    // run that produced it.
    void refine(const TranscriptSegment& segment, const SpeechUpdate& update, Speaker speaker,
                const std::optional<CaptureRun>& run);
    void applyRefinement(const QString& segmentID, Speaker speaker,
                         const std::optional<QString>& languageCode, RefinementTasks::Token token,
                         const TranscriptRefining::Result& result);
    // The practice interviewer's line enters the transcript now, and later its end.
    std::optional<TranscriptSegment> addInterviewerLine(const QString& line, bool answerable);
    void endInterviewerLine(const QString& segmentID, double at);

    // Ignores a failure of the store but tells the first one of a run.
    void noteStored(const Expected<void, SQLiteError>& stored);
    void saveSession();
    void saveMessage(const AIMessage& message);
    void deleteMessage(const QString& id);

    AppSettings& settings_;
    std::shared_ptr<Database> database_;
    const Clock& clock_;
    Scheduler& scheduler_;
    RefinerProvider refinerProvider_;
    RefinementAudio refinementAudio_;
    std::shared_ptr<LiveAudioBackend> audioBackend_;

    LiveState* state_;
    TranscriptAssembler assembler_;
    ScrollDirection scrollDirection_ = ScrollDirection::down;

    LiveAudioSource microphone_;
    LiveAudioSource systemAudio_;
    std::unique_ptr<SpeechUpdateStream> updateStream_;
    TaskSlot<> clockTask_;
    TaskSlot<> heartbeatTask_;
    TaskSlot<> noticeTask_;
    AnswerGenerator answers_;
    PracticeInterviewer interviewer_;
    RefinementTasks refinementTasks_;
    PendingWrites pending_;
    QMetaObject::Connection settingsObservation_;
    bool isStarted_ = false;
    bool storeFailureShown_ = false;
};

} // namespace velmo::core
