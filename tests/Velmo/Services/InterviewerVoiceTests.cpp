/*
 * Tests how a spoken line moves from the cloud to the system voice and to the player, and when its
 * caller is released. The fakes keep the callbacks they are given, so a test decides when a
 * synthesis, a rendering or a playback ends, and can stop or cancel the line in between. Releases
 * go through virtual time: they happen in time.runPending(), not inside stop() or a player
 * callback. A test calls voice() before say(), because say() uses the object that voice() creates.
 */
#include "Services/InterviewerVoice.h"
#include "support/QStringPrinter.h"
#include "support/VirtualTime.h"

#include <QStringList>
#include <deque>
#include <gtest/gtest.h>

namespace velmo::app {
namespace {

using core::SynthesizedSpeech;
using test::VirtualTime;

// A request that stays pending until the test completes it; dropping its handle cancels it.
template <typename Result> class PendingRequest {
public:
    explicit PendingRequest(std::function<void(Result)> done)
        : done_(std::make_shared<Done>(std::move(done))) {}

    // The handle and this object share one callback slot. Completing and cancelling both empty it,
    // so whichever comes first wins and the other does nothing.
    core::RequestHandle handle() const { return core::RequestHandle(std::make_unique<Operation>(done_)); }
    bool isPending() const { return bool(*done_); }
    void complete(Result result) const {
        // The slot is emptied before the call, so a nested complete() finds nothing to run. The
        // local copy keeps the function alive even if the callback drops the handle, whose
        // destructor clears the slot.
        if (auto done = std::exchange(*done_, nullptr)) {
            done(std::move(result));
        }
    }

private:
    using Done = std::function<void(Result)>;
    struct Operation final : core::RequestHandle::Operation {
        explicit Operation(std::shared_ptr<Done> d) : done(std::move(d)) {}
        // Runs when the handle is destroyed, since the handle owns this object. From then on
        // isPending() is false and complete() has no effect.
        ~Operation() override { *done = nullptr; }
        std::shared_ptr<Done> done;
    };
    std::shared_ptr<Done> done_;
};

class FakeSynthesizer final : public core::SpeechSynthesizing {
public:
    core::RequestHandle synthesize(const QString& text, std::function<void(Result)> done) override {
        texts.append(text);
        // The callback is only stored, so a request is still pending when synthesize() returns.
        // Entry i here belongs to entry i of texts.
        requests.emplace_back(std::move(done));
        return requests.back().handle();
    }

    QStringList texts;
    std::deque<PendingRequest<Result>> requests;
};

class FakeSystemVoice final : public SystemVoice {
public:
    core::RequestHandle render(const QString& text, std::function<void(Result)> done) override {
        texts.append(text);
        renderings.emplace_back(std::move(done));
        return renderings.back().handle();
    }

    QStringList texts;
    std::deque<PendingRequest<Result>> renderings;
};

// Keeps every playback's finish callback, so a test can also fire one that is stale.
class FakePlayer final : public SpeechPlayer {
public:
    struct Playback {
        SynthesizedSpeech speech;
        float volume = 0;
        std::function<void()> finished;
    };

    Start play(const SynthesizedSpeech& speech, float volume, std::function<void()> finished) override {
        // A playback that does not start is not recorded and its finish callback is dropped, so
        // the size of playbacks counts successful starts.
        if (nextStart == Start::playing) {
            playbacks.push_back({speech, volume, std::move(finished)});
        }
        return nextStart;
    }
    // Only counts and does not call finished, so a release after a stop has to come from the voice
    // itself.
    void stop() override { ++stops; }

    Start nextStart = Start::playing;
    std::vector<Playback> playbacks;
    int stops = 0;
};

// Samples are 16-bit mono: 48000 bytes are 24000 samples, one second at 24000 Hz. Below, 22050
// bytes are 11025 samples, half a second at 22050 Hz. The different lengths show which of the two
// set lastDuration().
const SynthesizedSpeech cloudSpeech{QByteArray(48000, '\x10'), 24000};  // 1 s
const SynthesizedSpeech systemSpeech{QByteArray(22050, '\x20'), 22050}; // 0.5 s

core::SpeechSynthesizing::Result cloudFailure() {
    return core::Unexpected{
        core::CloudRequest::Failure{core::CloudSpeechError::http(503, QStringLiteral("busy"))}};
}

// Members are public for the phase tables, which reach into the fakes.
class InterviewerVoiceTest : public testing::Test {
public:
    // The first call creates the voice; later calls just switch the cloud on or off for the lines
    // that follow. The provider reads the flag when the voice asks it for a synthesizer, and a
    // null answer means there is no cloud.
    InterviewerVoice& voice(bool withCloud = true) {
        if (!voice_) {
            voice_ = std::make_unique<InterviewerVoice>(
                time,
                [this]() -> std::shared_ptr<core::SpeechSynthesizing> {
                    return cloudAvailable ? synthesizer : nullptr;
                },
                player, systemVoice);
        }
        cloudAvailable = withCloud;
        return *voice_;
    }

    // Speaks a line and counts how often its caller is released.
    core::Timer say(const QString& line, int& released) {
        // The counter is captured by reference, so it has to outlive the line.
        return voice_->speak(line, [&released] { ++released; });
    }

    VirtualTime time;
    bool cloudAvailable = true;
    std::shared_ptr<FakeSynthesizer> synthesizer = std::make_shared<FakeSynthesizer>();
    std::shared_ptr<FakePlayer> player = std::make_shared<FakePlayer>();
    std::shared_ptr<FakeSystemVoice> systemVoice = std::make_shared<FakeSystemVoice>();
    // Declared last so that it is destroyed first, while the clock and the fakes it was given
    // still exist.
    std::unique_ptr<InterviewerVoice> voice_;
};

TEST_F(InterviewerVoiceTest, TheCloudSpeaksFirstAndTheCallerIsReleasedWhenPlayingEnds) {
    voice().setVolume(0.25f);
    int released = 0;
    core::Timer line = say(QStringLiteral("Tell me about yourself."), released);

    ASSERT_EQ(synthesizer->texts, QStringList{QStringLiteral("Tell me about yourself.")});
    synthesizer->requests.back().complete(cloudSpeech);
    ASSERT_EQ(player->playbacks.size(), 1u);
    EXPECT_EQ(player->playbacks[0].speech, cloudSpeech);
    EXPECT_EQ(player->playbacks[0].volume, 0.25f);
    EXPECT_EQ(voice_->lastSource(), InterviewerVoice::Source::cloud);
    EXPECT_DOUBLE_EQ(voice_->lastDuration(), 1.0);
    EXPECT_TRUE(systemVoice->texts.isEmpty());

    // Running the queue during playback must release nobody; only the finish report may lead to a
    // release.
    time.runPending();
    EXPECT_EQ(released, 0);
    player->playbacks[0].finished();
    EXPECT_EQ(released, 0) << "released inside the player's callback";
    time.runPending();
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(line.isPending());
}

struct FallbackCase {
    const char* name;
    bool cloudAvailable;
    // Empty when there is no cloud to try: its absence is not reported as an error, a failed
    // request is.
    std::optional<QString> cloudError;
};

class InterviewerVoiceFallbackTest : public InterviewerVoiceTest,
                                     public testing::WithParamInterface<FallbackCase> {};

TEST_P(InterviewerVoiceFallbackTest, TheSystemVoiceSaysTheLineWithoutTheCloud) {
    const FallbackCase& c = GetParam();
    // An earlier cloud line, whose length a system line keeps.
    int earlier = 0;
    voice();
    core::Timer first = say(QStringLiteral("Hello."), earlier);
    synthesizer->requests.back().complete(cloudSpeech);
    player->playbacks.back().finished();

    voice(c.cloudAvailable);
    int released = 0;
    core::Timer line = say(QStringLiteral("Why this role?"), released);
    // A cloud that is present gets a second request, which is made to fail. Without one, the count
    // stays at the single request of the earlier line.
    if (c.cloudAvailable) {
        ASSERT_EQ(synthesizer->requests.size(), 2u);
        synthesizer->requests.back().complete(cloudFailure());
    } else {
        EXPECT_EQ(synthesizer->requests.size(), 1u);
    }

    ASSERT_EQ(systemVoice->texts, QStringList{QStringLiteral("Why this role?")});
    EXPECT_EQ(voice_->lastSource(), InterviewerVoice::Source::system);
    EXPECT_EQ(voice_->lastCloudError(), c.cloudError);
    systemVoice->renderings.back().complete(systemSpeech);
    ASSERT_EQ(player->playbacks.size(), 2u);
    EXPECT_EQ(player->playbacks.back().speech, systemSpeech);
    // The system speech lasts 0.5 s, yet the value is still the 1.0 s of the earlier cloud line.
    EXPECT_DOUBLE_EQ(voice_->lastDuration(), 1.0);
    player->playbacks.back().finished();
    time.runPending();
    EXPECT_EQ(released, 1);
}

// The names become part of the test names, where gtest takes only letters, digits and underscores
// and wants each to be unique.
INSTANTIATE_TEST_SUITE_P(
    Voices, InterviewerVoiceFallbackTest,
    testing::Values(FallbackCase{"NoCloud", false, std::nullopt},
                    FallbackCase{"CloudFails", true,
                                 core::CloudSpeechError::http(503, QStringLiteral("busy")).description()}),
    [](const testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

TEST_F(InterviewerVoiceTest, CloudSpeechThePlayerCannotPlayFallsBackAndTheNextLineClearsTheError) {
    voice();
    int released = 0;
    core::Timer line = say(QStringLiteral("First question."), released);
    // Set after speaking but before the speech arrives, which is when the player is asked to
    // start. An unplayable start makes the voice try the system voice; a refused one, tested
    // further down, ends the line.
    player->nextStart = SpeechPlayer::Start::unplayable;
    synthesizer->requests.back().complete(cloudSpeech);
    EXPECT_EQ(voice_->lastCloudError(), InterviewerVoice::unplayableSpeech);
    EXPECT_EQ(voice_->lastSource(), InterviewerVoice::Source::system);
    ASSERT_EQ(systemVoice->texts.size(), 1);
    player->nextStart = SpeechPlayer::Start::playing;
    systemVoice->renderings.back().complete(systemSpeech);
    player->playbacks.back().finished();

    core::Timer next = say(QStringLiteral("Second question."), released);
    // Cleared as soon as the next line is spoken, before its own cloud request has been answered.
    EXPECT_EQ(voice_->lastCloudError(), std::nullopt);
    time.runPending();
    // Both lines share this counter. The 1 belongs to the first line, as the second still waits
    // for the cloud.
    EXPECT_EQ(released, 1);
}

TEST_F(InterviewerVoiceTest, ALineThatCannotBeSaidStillReleasesItsCallerOnce) {
    struct Case {
        const char* name;
        std::function<void(InterviewerVoiceTest&)> failLine;
    };
    const Case cases[] = {
        {"the player refuses the cloud speech",
         [](InterviewerVoiceTest& t) {
             // Refusal ends the line with no fallback. If the system voice were asked here, its
             // rendering would stay pending and the release count would be 0.
             t.player->nextStart = SpeechPlayer::Start::refused;
             t.synthesizer->requests.back().complete(cloudSpeech);
         }},
        {"the system voice renders nothing",
         [](InterviewerVoiceTest& t) {
             t.synthesizer->requests.back().complete(cloudFailure());
             t.systemVoice->renderings.back().complete(std::nullopt);
         }},
        {"the player refuses the system speech",
         [](InterviewerVoiceTest& t) {
             t.synthesizer->requests.back().complete(cloudFailure());
             t.player->nextStart = SpeechPlayer::Start::refused;
             t.systemVoice->renderings.back().complete(systemSpeech);
         }},
    };
    voice();
    for (const Case& c : cases) {
        // The cases share one player, and the first leaves it refusing, which would keep later
        // cases from reaching the step they are meant to fail at.
        player->nextStart = SpeechPlayer::Start::playing;
        int released = 0;
        core::Timer line = say(QStringLiteral("A line."), released);
        c.failLine(*this);
        time.runPending();
        EXPECT_EQ(released, 1) << c.name;
        // The line has already ended, so stopping now must find no caller left to release.
        voice_->stop();
        time.runPending();
        EXPECT_EQ(released, 1) << c.name << ": released again by stop()";
    }
}

TEST_F(InterviewerVoiceTest, StopReleasesTheCallerInEveryPhaseAndLateReportsAreIgnored) {
    voice();
    struct Phase {
        const char* name;
        // Takes a line that waits for the cloud to the phase under test. The flag after it tells
        // whether the player is then playing and has to be stopped.
        std::function<void(InterviewerVoiceTest&)> reach;
        bool playing;
    };
    const Phase phases[] = {
        {"waiting for the cloud", [](InterviewerVoiceTest&) {}, false},
        {"playing the cloud speech",
         [](InterviewerVoiceTest& t) { t.synthesizer->requests.back().complete(cloudSpeech); }, true},
        {"rendering the system voice",
         [](InterviewerVoiceTest& t) { t.synthesizer->requests.back().complete(cloudFailure()); }, false},
        {"playing the system voice",
         [](InterviewerVoiceTest& t) {
             t.synthesizer->requests.back().complete(cloudFailure());
             t.systemVoice->renderings.back().complete(systemSpeech);
         },
         true},
    };
    for (const Phase& phase : phases) {
        int released = 0;
        core::Timer line = say(QStringLiteral("Stopped line."), released);
        phase.reach(*this);
        // The fakes keep their counts across phases, so the checks compare with the values from
        // just before the stop.
        const int stops = player->stops;
        const std::size_t plays = player->playbacks.size();
        voice_->stop();
        EXPECT_EQ(player->stops, stops + (phase.playing ? 1 : 0)) << phase.name;
        EXPECT_FALSE(synthesizer->requests.back().isPending()) << phase.name;
        // No rendering has been requested in the first two phases, hence the test for an empty
        // list.
        EXPECT_TRUE(systemVoice->renderings.empty() || !systemVoice->renderings.back().isPending())
            << phase.name;
        EXPECT_EQ(released, 0) << phase.name << ": released inside stop()";
        time.runPending();
        EXPECT_EQ(released, 1) << phase.name;

        // Nothing that belonged to the stopped line ends the next one.
        int nextReleased = 0;
        core::Timer next = say(QStringLiteral("Next line."), nextReleased);
        if (phase.playing) {
            // plays was taken before the stop, so plays - 1 is the stopped line's playback. Its
            // late finish report arrives while the next line waits for the cloud and must not
            // release that line.
            player->playbacks[plays - 1].finished();
        }
        time.runPending();
        EXPECT_EQ(nextReleased, 0) << phase.name;
        voice_->stop();
        time.runPending();
        EXPECT_EQ(released, 1) << phase.name;
        EXPECT_EQ(nextReleased, 1) << phase.name;
    }
}

// Here the second line is itself playing when the first playback's finish arrives, so the voice
// has to tell two playbacks apart; knowing that something is playing is not enough.
TEST_F(InterviewerVoiceTest, AStaleFinishDoesNotEndTheNextLine) {
    voice();
    int firstReleased = 0;
    core::Timer first = say(QStringLiteral("First."), firstReleased);
    synthesizer->requests.back().complete(cloudSpeech);
    voice_->stop();
    int secondReleased = 0;
    core::Timer second = say(QStringLiteral("Second."), secondReleased);
    synthesizer->requests.back().complete(cloudSpeech);
    ASSERT_EQ(player->playbacks.size(), 2u);

    player->playbacks[0].finished();
    time.runPending();
    EXPECT_EQ(secondReleased, 0);
    EXPECT_TRUE(second.isPending());
    player->playbacks[1].finished();
    time.runPending();
    EXPECT_EQ(secondReleased, 1);
    // This release came from stop(), not from the late finish report, which must not add a second
    // one.
    EXPECT_EQ(firstReleased, 1);
}

TEST_F(InterviewerVoiceTest, ANewLineReleasesTheOneBeforeFirst) {
    voice();
    std::vector<QString> order;
    core::Timer first =
        voice_->speak(QStringLiteral("First."), [&] { order.push_back(QStringLiteral("first")); });
    synthesizer->requests.back().complete(cloudSpeech);
    core::Timer second =
        voice_->speak(QStringLiteral("Second."), [&] { order.push_back(QStringLiteral("second")); });
    // Speaking while a line plays stops the player once and queues the first caller's release. The
    // second line waits for the cloud, so the next runPending() releases the first alone.
    EXPECT_EQ(player->stops, 1);
    time.runPending();
    EXPECT_EQ(order, std::vector<QString>{QStringLiteral("first")});
    synthesizer->requests.back().complete(cloudSpeech);
    player->playbacks.back().finished();
    time.runPending();
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
}

TEST_F(InterviewerVoiceTest, ALineCancelledBeforeItIsHeardMakesNoSound) {
    voice();
    // true cancels while the cloud request is pending, false after the cloud has failed and the
    // system voice is rendering.
    for (const bool cloudFirst : {true, false}) {
        int released = 0;
        core::Timer line = say(QStringLiteral("Never heard."), released);
        if (!cloudFirst) {
            synthesizer->requests.back().complete(cloudFailure());
        }
        // Unlike stop(), cancelling the returned timer gives up the line without releasing its
        // caller. The pending request is dropped too, so nothing can reach the player later.
        line.cancel();
        EXPECT_FALSE(synthesizer->requests.back().isPending());
        if (!cloudFirst) {
            EXPECT_FALSE(systemVoice->renderings.back().isPending());
        }
        time.runPending();
        EXPECT_TRUE(player->playbacks.empty());
        EXPECT_EQ(released, 0);
    }
}

TEST_F(InterviewerVoiceTest, ALineCancelledWhilePlayingPlaysOnWithoutReporting) {
    voice();
    int released = 0;
    core::Timer line = say(QStringLiteral("Heard already."), released);
    synthesizer->requests.back().complete(cloudSpeech);
    // Once sound has started, cancelling only takes away the caller's release; the player is not
    // stopped.
    line.cancel();
    EXPECT_EQ(player->stops, 0);
    player->playbacks.back().finished();
    time.runPending();
    EXPECT_EQ(released, 0);

    int nextReleased = 0;
    core::Timer next = say(QStringLiteral("Next."), nextReleased);
    // The finish report still ended the cancelled line inside the voice. Had it been ignored, the
    // voice would take the line as playing and stop the player here.
    EXPECT_EQ(player->stops, 0) << "a finished line is not stopped again";
    ASSERT_EQ(synthesizer->requests.size(), 2u);
}

TEST(InterviewerVoiceSourceTest, NamesAreMatchedExactly) {
    using Source = InterviewerVoice::Source;
    // A name in another case, with a trailing space or with no characters gives no source, so the
    // lookup neither folds case nor trims.
    const std::pair<const char*, std::optional<Source>> cases[] = {
        {"none", Source::none},  {"cloud", Source::cloud}, {"system", Source::system},
        {"Cloud", std::nullopt}, {"cloud ", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, source] : cases) {
        EXPECT_EQ(core::fromName<Source>(QString::fromUtf8(text)), source) << text;
    }
    EXPECT_EQ(core::name(Source::system), QStringLiteral("system"));
}

} // namespace
} // namespace velmo::app
