/*
 * Drives a LiveAudioSource through starts, stops, failures and interruptions with a fake backend
 * and a virtual clock. A start runs the recogniser first and opens the capture once that has
 * succeeded; a stop goes the other way, capture first. The tests hold back or release recogniser
 * results, call the handlers the source installed, and then run the clock's pending work, since
 * results cross to the main thread through the scheduler. What happened is read from the backend's
 * log and from the states, levels and updates the fixture collects.
 */
#include "Live/LiveAudioSource.h"
#include "support/FakeAudioBackend.h"
#include "support/QStringPrinter.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>

using namespace velmo::core;
using velmo::test::FakeAudioBackend;
using velmo::test::VirtualTime;

namespace {

class LiveAudioSourceTest : public ::testing::Test {
protected:
    LiveAudioSourceTest()
        : backend(time), source(time, time,
                                {[this](const AudioSourceState& state) { states.append(state); },
                                 [this](float level) { levels.push_back(level); },
                                 [this](std::optional<double> fraction) { progress.push_back(fraction); }}) {}

    // The recogniser is made here, so each call adds one to the backend even if the start is then
    // ignored. The capture is only made when the source calls the factory, so an empty `captures`
    // shows that a start never got past its recogniser.
    LiveAudioSource::Parts parts() {
        LiveAudioSource::Parts made;
        made.recognizer = backend.makeRecognizer(QStringLiteral("en-US"), 0, QStringLiteral("default"));
        made.makeCapture = [this] { return backend.makeMicrophone(std::nullopt, false); };
        made.onUpdate = [this](const SpeechUpdate& update, const CaptureRun& run) {
            updates.append(update.text);
            runs.push_back(run);
        };
        return made;
    }

    // The source is declared last and so destroyed first, while the clock, the backend and the
    // lists its callbacks write to still exist.
    VirtualTime time;
    FakeAudioBackend backend;
    QList<AudioSourceState> states;
    std::vector<float> levels;
    std::vector<std::optional<double>> progress;
    QStringList updates;
    std::vector<CaptureRun> runs;
    LiveAudioSource source;
};

TEST_F(LiveAudioSourceTest, StartsRecognizerThenCaptureAndTakesTheTimeBase) {
    bool done = false;
    source.start(parts(), [&] { done = true; });
    EXPECT_EQ(source.state(), AudioSourceState::starting());
    time.advance(0.5);
    ASSERT_TRUE(done);
    EXPECT_EQ(source.state(), AudioSourceState::on());
    // The pending start ran before the clock moved, so the base lies the full 0.5 s back.
    EXPECT_EQ(source.streamStart(), time.now() - 0.5);
    EXPECT_EQ(backend.log, (QStringList{"recognizer0 start", "mic capture start"}));
    ASSERT_NE(source.recognizer(), nullptr);

    // A buffer's level reaches the main thread.
    auto buffer = AudioBuffer::create(AudioFormat{16000, 1}, 16);
    ASSERT_TRUE(buffer);
    buffer->setFrameLength(16);
    backend.captures[0]->handler(*buffer);
    time.runPending();
    EXPECT_EQ(levels.size(), 1u);
}

TEST_F(LiveAudioSourceTest, ASecondStartWhileOneRunsDoesNothing) {
    backend.startAtOnce = false;
    source.start(parts(), {});
    bool second = false;
    source.start(parts(), [&] { second = true; });
    // The ignored start reports done at once, without waiting for the one under way.
    EXPECT_TRUE(second);
    backend.recognizers[0]->completeStart({});
    time.runPending();
    EXPECT_EQ(backend.captures.size(), 1u);
    EXPECT_EQ(source.state(), AudioSourceState::on());
}

TEST_F(LiveAudioSourceTest, ARecognizerThatCannotStartFailsTheSource) {
    backend.startAtOnce = false;
    bool done = false;
    source.start(parts(), [&] { done = true; });
    backend.recognizers[0]->completeStart(Unexpected{QStringLiteral("No model for that language.")});
    time.runPending();
    EXPECT_TRUE(done);
    EXPECT_EQ(source.state(), AudioSourceState::failed(QStringLiteral("No model for that language.")));
    EXPECT_TRUE(backend.captures.empty());
    // Nothing of the failed start is held on to, which is what lets the restart below begin
    // afresh.
    EXPECT_EQ(source.recognizer(), nullptr);
    EXPECT_TRUE(backend.log.contains(QStringLiteral("recognizer0 gone")));
    // A failed source can be started again.
    backend.startAtOnce = true;
    source.start(parts(), {});
    time.runPending();
    EXPECT_EQ(source.state(), AudioSourceState::on());
}

TEST_F(LiveAudioSourceTest, StopDuringAStartLeavesNothingRunning) {
    backend.startAtOnce = false;
    bool started = false;
    source.start(parts(), [&] { started = true; });
    bool stopped = false;
    source.stop([&] { stopped = true; });
    // No capture was open yet, so this stop completes inside the call, unlike a stop of a running
    // source.
    EXPECT_TRUE(stopped);
    EXPECT_EQ(source.state(), AudioSourceState::off());
    // The recogniser is still finishing, so its pointer holds until the pending work runs. Its
    // late success must neither open a capture nor turn the source on again.
    backend.recognizers[0]->completeStart({});
    time.runPending();
    EXPECT_TRUE(started);
    EXPECT_EQ(source.state(), AudioSourceState::off());
    EXPECT_TRUE(backend.captures.empty());
    EXPECT_EQ(backend.log, (QStringList{"recognizer0 start", "recognizer0 finish", "recognizer0 gone"}));
}

TEST_F(LiveAudioSourceTest, StopFinishesTheRecognizerAfterTheCapture) {
    source.start(parts(), {});
    time.runPending();
    // These words come out only while the recogniser finishes, so the source must keep taking
    // updates after the stop was asked for.
    backend.recognizers[0]->lastWords = SpeechUpdate{QStringLiteral("last"), true, 0, 1};
    bool stopped = false;
    source.stop([&] { stopped = true; });
    EXPECT_FALSE(stopped);
    time.runPending();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(updates, QStringList{"last"});
    EXPECT_EQ(source.state(), AudioSourceState::off());
    // No buffer was delivered in this test: the zero comes from the stop itself, so a level meter
    // does not stay at its last reading.
    EXPECT_EQ(levels.back(), 0);
    // The first two entries, the recogniser's and the capture's start, are skipped.
    EXPECT_EQ(backend.log.mid(2),
              (QStringList{"mic capture stop", "recognizer0 finish", "recognizer0 gone"}));
}

TEST_F(LiveAudioSourceTest, DroppingASourceWhileItStartsReleasesWhatItMade) {
    backend.startAtOnce = false;
    auto dropped = std::make_unique<LiveAudioSource>(time, time, LiveAudioSource::Events{});
    bool done = false;
    dropped->start(parts(), [&] { done = true; });
    dropped.reset();
    EXPECT_TRUE(backend.log.contains(QStringLiteral("recognizer0 gone")));
    time.runPending();
    // Destroying the source drops the start's completion, where a stop would still have let it be
    // called.
    EXPECT_FALSE(done);
    EXPECT_TRUE(backend.captures.empty());
}

TEST_F(LiveAudioSourceTest, ARecognizerFailingWhileRunningReleasesTheSourceAndKeepsTheFailure) {
    source.start(parts(), {});
    time.runPending();
    // Copied, because the recogniser that holds it is destroyed before the second call below.
    const auto onError = backend.recognizers[0]->onError;
    onError(QStringLiteral("Recognition stopped."));
    time.runPending();
    const auto failed = AudioSourceState::failed(QStringLiteral("Recognition stopped."));
    EXPECT_EQ(source.state(), failed);
    EXPECT_EQ(source.recognizer(), nullptr);
    EXPECT_EQ(backend.runningCaptures, 0);
    EXPECT_EQ(levels.back(), 0);
    EXPECT_EQ(backend.log.mid(2),
              (QStringList{"mic capture stop", "recognizer0 finish", "recognizer0 gone"}));
    // A second error of the released recogniser changes nothing.
    onError(QStringLiteral("Later."));
    time.runPending();
    EXPECT_EQ(source.state(), failed);

    // It can start again, and a stop turns a failed source off.
    source.start(parts(), {});
    time.runPending();
    EXPECT_EQ(source.state(), AudioSourceState::on());
    EXPECT_EQ(backend.runningCaptures, 1);
    source.fail(QStringLiteral("Again."));
    bool stopped = false;
    source.stop([&] { stopped = true; });
    // After a failure the stop does not wait for pending work, and it replaces the failed state
    // with off.
    EXPECT_TRUE(stopped);
    EXPECT_EQ(source.state(), AudioSourceState::off());
}

TEST_F(LiveAudioSourceTest, TheTimeBaseIsWhenTheFirstBufferWasHeard) {
    source.start(parts(), {});
    time.runPending();
    const double started = time.now();
    // Until a buffer arrives, the moment the capture started serves as the base.
    EXPECT_EQ(source.streamStart(), started);
    auto buffer = AudioBuffer::create(AudioFormat{16000, 1}, 1600);
    ASSERT_TRUE(buffer);
    buffer->setFrameLength(1600);
    time.advance(1.5);
    backend.captures[0]->handler(*buffer);
    // The buffer holds 0.1 s, its first sample was heard 0.1 s before it arrived.
    EXPECT_DOUBLE_EQ(*source.streamStart(), started + 1.4);
    // This buffer comes 1 s later but holds only 0.1 s. Counting back from it would give 2.5 - 0.2
    // = 2.3 s after the start; without a reported interruption the base stays at 1.4.
    time.advance(1);
    backend.captures[0]->handler(*buffer);
    EXPECT_DOUBLE_EQ(*source.streamStart(), started + 1.4);
    EXPECT_EQ(backend.recognizers[0]->appended, 2);

    // Updates carry their run; a new start is a new run with its own base.
    backend.recognizers[0]->onUpdate({QStringLiteral("one"), true, 0, 1});
    source.stop({});
    time.runPending();
    // Moves the clock so that the two runs cannot share a base by chance.
    time.advance(5);
    source.start(parts(), {});
    time.runPending();
    backend.recognizers[1]->onUpdate({QStringLiteral("two"), true, 0, 1});
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_DOUBLE_EQ(runs[0].streamStart, started + 1.4);
    // The second run has heard no buffer, so its base is its own start and nothing of the first
    // run's 1.4 s carries over.
    EXPECT_EQ(runs[1].streamStart, time.now());
    EXPECT_NE(runs[0].id, runs[1].id);
    EXPECT_EQ(source.run(), runs[1]);
    // Looking up a run that is over gives null rather than the current recogniser, so a late
    // caller cannot mix the two runs.
    EXPECT_EQ(source.recognizer(runs[0].id), nullptr);
    EXPECT_EQ(source.recognizer(runs[1].id), backend.recognizers[1]);
}

// The sound server going away: the capture reports that it could not recover, keeps trying by
// itself, and reports once it delivers again.
TEST_F(LiveAudioSourceTest, AnInterruptedCaptureShowsItsFailureAndResumesTheSameRun) {
    source.start(parts(), {});
    time.runPending();
    const double started = time.now();
    auto buffer = AudioBuffer::create(AudioFormat{16000, 1}, 1600);
    ASSERT_TRUE(buffer);
    buffer->setFrameLength(1600);
    backend.captures[0]->handler(*buffer);
    ASSERT_DOUBLE_EQ(*source.streamStart(), started - 0.1);

    const AudioCaptureError error{QStringLiteral("Opening the microphone"), 0};
    backend.captures[0]->interrupted(error);
    time.runPending();
    EXPECT_EQ(source.state(), AudioSourceState::failed(error.description()));
    EXPECT_EQ(levels.back(), 0.f);
    // Unlike a recogniser's error, an interruption shows as failed but keeps the capture and the
    // recogniser, so the same run can go on.
    EXPECT_EQ(backend.runningCaptures, 1);
    EXPECT_EQ(backend.log.filter(QStringLiteral("finish")).size(), 0);

    time.advance(3);
    backend.captures[0]->interrupted(std::nullopt);
    time.runPending();
    EXPECT_EQ(source.state(), AudioSourceState::on());
    // The recogniser runs on across the gap: its second 0.1 s was heard just now, so its first
    // would have begun 0.2 s ago.
    backend.captures[0]->handler(*buffer);
    EXPECT_EQ(backend.recognizers[0]->appended, 2);
    EXPECT_DOUBLE_EQ(*source.streamStart(), started + 3 - 0.2);
    EXPECT_EQ(backend.recognizers.size(), 1u);

    // Switched on by the user while interrupted: the held run goes, a new one starts.
    backend.captures[0]->interrupted(error);
    time.runPending();
    // Copied before the restart, which replaces the capture that holds it.
    const auto report = backend.captures[0]->interrupted;
    source.start(parts(), {});
    time.runPending();
    EXPECT_EQ(source.state(), AudioSourceState::on());
    EXPECT_EQ(backend.runningCaptures, 1);
    ASSERT_EQ(backend.recognizers.size(), 2u);
    EXPECT_EQ(backend.log.filter(QStringLiteral("recognizer0 finish")).size(), 1);
    EXPECT_EQ(source.recognizer(), backend.recognizers[1]);
    // A report for the run that is over changes nothing.
    report(error);
    time.runPending();
    EXPECT_EQ(source.state(), AudioSourceState::on());
}

TEST_F(LiveAudioSourceTest, TheCaptureThreadPostsAtMostOneLevelPerInterval) {
    source.start(parts(), {});
    time.runPending();
    auto buffer = AudioBuffer::create(AudioFormat{16000, 1}, 160);
    ASSERT_TRUE(buffer);
    // 160 frames at 16000 per second are 10 ms, the same step by which the clock moves after each
    // buffer.
    buffer->setFrameLength(160);
    float level = 0.5f;
    const auto deliverFor = [&](int buffers) {
        for (int i = 0; i < buffers; ++i) {
            // A level that changes with every buffer.
            level += 0.01f;
            std::fill_n(buffer->floatChannel(0), 160, level);
            backend.captures[0]->handler(*buffer);
            time.advance(0.01);
        }
    };
    // Ten buffers of 10 ms: readings at 0 and 0.08 s only, every buffer still appended.
    deliverFor(10);
    EXPECT_EQ(levels.size(), 2u);
    EXPECT_EQ(backend.recognizers[0]->appended, 10);
    // These run from 0.10 to 0.17 s. The last reading was at 0.08 s, so just one more falls due,
    // near 0.16 s.
    deliverFor(8);
    EXPECT_EQ(levels.size(), 3u);
}

TEST_F(LiveAudioSourceTest, ALevelThatStaysPutIsPostedOnce) {
    source.start(parts(), {});
    time.runPending();
    auto buffer = AudioBuffer::create(AudioFormat{16000, 1}, 160);
    ASSERT_TRUE(buffer);
    buffer->setFrameLength(160);
    const auto deliver = [&](float value, int buffers) {
        std::fill_n(buffer->floatChannel(0), 160, value);
        for (int i = 0; i < buffers; ++i) {
            backend.captures[0]->handler(*buffer);
            time.advance(0.01);
        }
    };
    // Half a second of silence, then of a level that wavers below the step, then a sound.
    deliver(0, 50);
    deliver(LiveAudioSource::levelStep / 2, 50);
    // The first reading is posted even though it is zero. Half a step away from it is too little
    // to post, however long it lasts.
    EXPECT_EQ(levels, std::vector<float>{0});
    // Ten buffers last 0.1 s, long enough for a reading to fall due whatever the time of the
    // previous one.
    deliver(0.25f, 10);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_FLOAT_EQ(levels.back(), 0.25f);
    // 50 + 50 + 10: holding back levels must not hold back audio from the recogniser.
    EXPECT_EQ(backend.recognizers[0]->appended, 110);
}

TEST_F(LiveAudioSourceTest, AStopCutsOffAStartAndALaterStartRunsAlone) {
    backend.startAtOnce = false;
    source.start(parts(), {});
    source.stop({});
    bool restarted = false;
    source.start(parts(), [&] { restarted = true; });
    // The stop had only a pending start to cut off, so the new start begins at once instead of
    // queuing, and two recognisers exist side by side for a while.
    EXPECT_EQ(source.state(), AudioSourceState::starting());
    // The cut-off start completes after the new one began: it makes no capture.
    backend.recognizers[0]->completeStart({});
    time.runPending();
    EXPECT_TRUE(backend.captures.empty());
    EXPECT_FALSE(restarted);
    // Only the second recogniser's result may open the capture and complete the restart.
    backend.recognizers[1]->completeStart({});
    time.runPending();
    EXPECT_TRUE(restarted);
    EXPECT_EQ(source.state(), AudioSourceState::on());
    ASSERT_EQ(backend.captures.size(), 1u);
    EXPECT_TRUE(backend.captures[0]->running);
    EXPECT_EQ(source.recognizer(), backend.recognizers[1]);
    EXPECT_TRUE(backend.log.contains(QStringLiteral("recognizer0 gone")));
}

TEST_F(LiveAudioSourceTest, OperationsAskedForWhileAStopFinishesWaitForIt) {
    source.start(parts(), {});
    time.runPending();
    // Leaves out the states of the first start, so the list below shows only the stop and what
    // followed it.
    states.clear();
    QStringList order;
    source.stop([&] { order.append(QStringLiteral("stopped")); });
    source.start(parts(), [&] { order.append(QStringLiteral("started")); });
    // The source stays on until its recogniser has finished, and the start waits behind that.
    // Beginning it now would run two captures at the same time.
    EXPECT_EQ(source.state(), AudioSourceState::on());
    time.runPending();
    EXPECT_EQ(order, (QStringList{"stopped", "started"}));
    EXPECT_EQ(states, (QList<AudioSourceState>{AudioSourceState::off(), AudioSourceState::starting(),
                                               AudioSourceState::on()}));
    EXPECT_EQ(backend.runningCaptures, 1);

    // A stop and a start behind a stop: the last word holds.
    source.stop({});
    source.start(parts(), {});
    source.stop([&] { order.append(QStringLiteral("off again")); });
    time.runPending();
    EXPECT_EQ(order.back(), QStringLiteral("off again"));
    EXPECT_EQ(source.state(), AudioSourceState::off());
    EXPECT_EQ(source.recognizer(), nullptr);
    // One capture from the first start and one from the restart. The start caught between the two
    // stops made none, although parts() had already made its recogniser.
    EXPECT_EQ(backend.captures.size(), 2u);
    EXPECT_EQ(backend.runningCaptures, 0);
}

} // namespace
