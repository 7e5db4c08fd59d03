#include "FakeAudioBackend.h"
#include "Live/LiveAudioSource.h"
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

    LiveAudioSource::Parts parts() {
        LiveAudioSource::Parts made;
        made.recognizer = backend.makeRecognizer(QStringLiteral("en-US"), 0);
        made.makeCapture = [this] { return backend.makeMicrophone(std::nullopt, false); };
        made.onUpdate = [this](const SpeechUpdate& update) { updates.append(update.text); };
        return made;
    }

    VirtualTime time;
    FakeAudioBackend backend;
    QList<AudioSourceState> states;
    std::vector<float> levels;
    std::vector<std::optional<double>> progress;
    QStringList updates;
    LiveAudioSource source;
};

TEST_F(LiveAudioSourceTest, StartsRecognizerThenCaptureAndTakesTheTimeBase) {
    bool done = false;
    source.start(parts(), [&] { done = true; });
    EXPECT_EQ(source.state(), AudioSourceState::starting());
    time.advance(0.5);
    ASSERT_TRUE(done);
    EXPECT_EQ(source.state(), AudioSourceState::on());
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
    EXPECT_TRUE(stopped);
    EXPECT_EQ(source.state(), AudioSourceState::off());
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
    backend.recognizers[0]->lastWords = SpeechUpdate{QStringLiteral("last"), true, 0, 1};
    bool stopped = false;
    source.stop([&] { stopped = true; });
    EXPECT_FALSE(stopped);
    time.runPending();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(updates, QStringList{"last"});
    EXPECT_EQ(source.state(), AudioSourceState::off());
    EXPECT_EQ(levels.back(), 0);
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
    EXPECT_FALSE(done);
    EXPECT_TRUE(backend.captures.empty());
}

TEST_F(LiveAudioSourceTest, ARecognizerFailingWhileRunningFailsTheSourceButKeepsIt) {
    source.start(parts(), {});
    time.runPending();
    source.fail(QStringLiteral("Recognition stopped."));
    EXPECT_EQ(source.state(), AudioSourceState::failed(QStringLiteral("Recognition stopped.")));
    EXPECT_NE(source.recognizer(), nullptr);
    EXPECT_TRUE(backend.captures[0]->running);
    bool stopped = false;
    source.stop([&] { stopped = true; });
    time.runPending();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(source.state(), AudioSourceState::off());
    EXPECT_TRUE(backend.log.contains(QStringLiteral("mic capture stop")));
    EXPECT_FALSE(backend.log.contains(QStringLiteral("mic dropped running")));
}

} // namespace
