/*
 * Checks the rules of Permissions on a scripted desktop in virtual time: which state each
 * permission starts in, when it is read again, and how the system audio check runs, passes, fails
 * or is cut short. The test, the FakeBackend and each FakeTap share one FakeDesktop, through which
 * a test sets the conditions and reads back the counts. A check starts a tap, waits for its first
 * data, then plays sounds that the backend feeds into the tap's handler, and compares the loudest
 * level with a threshold. The store is shared too, so a second Permissions shows what the first
 * one left behind.
 */
#include "Audio/AudioLevel.h"
#include "Services/Permissions.h"
#include "Settings/InMemoryStore.h"
#include "support/QStringPrinter.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::core::AudioBuffer;
using velmo::core::AudioCaptureError;
using velmo::core::AudioCapturing;
using velmo::core::InMemoryStore;
using velmo::core::LocalState;

namespace {

// The desktop as a test scripts it. A started tap delivers a silent buffer at once unless told
// otherwise; each check sound reaches it as one buffer at the next level of `soundLevels`
// (silence once they run out).
struct FakeDesktop {
    // True is a server with an input, false a server without one, and std::nullopt a server that
    // gives no answer.
    std::optional<bool> microphone = true;
    bool tapStarts = true;
    bool tapDeliversAtStart = true;
    std::vector<float> soundLevels;
    std::optional<QString> settingsProblem;

    int tapsMade = 0;
    int soundsPlayed = 0;
    int settingsOpened = 0;
    bool tapRunning = false;
    // Set while a tap runs and empty otherwise. Tests call it directly to deliver data at a moment
    // of their choosing.
    AudioCapturing::Handler handler;
};

// One frame: the level of a buffer is then its sample, exactly.
AudioBuffer frameAt(float level) {
    auto buffer = AudioBuffer::create({48000, 1, velmo::core::SampleType::float32, true}, 1);
    buffer->setFrameLength(1);
    buffer->floatChannel(0)[0] = level;
    return *buffer;
}

class FakeTap final : public AudioCapturing {
public:
    explicit FakeTap(std::shared_ptr<FakeDesktop> desktop) : desktop_(std::move(desktop)) {}
    // Destroying a tap counts as stopping it, so tapRunning turns false whether its owner stops it
    // or just lets it go. Stopping twice does no harm.
    ~FakeTap() override { stop(); }

    velmo::core::Expected<void, AudioCaptureError> start(Handler handler, InterruptionHandler) override {
        // A failed start leaves no handler behind and tapRunning false, as if the tap had never
        // been made, apart from the count in tapsMade.
        if (!desktop_->tapStarts) {
            return velmo::core::Unexpected{AudioCaptureError{QStringLiteral("Finding the output device"), 0}};
        }
        desktop_->handler = std::move(handler);
        desktop_->tapRunning = true;
        if (desktop_->tapDeliversAtStart) {
            // This buffer arrives inside start(), before the caller has its result, so Permissions
            // has to be ready for data by the time it makes the call.
            desktop_->handler(frameAt(0));
        }
        return {};
    }
    void stop() override {
        desktop_->handler = {};
        desktop_->tapRunning = false;
    }

private:
    std::shared_ptr<FakeDesktop> desktop_;
};

class FakeBackend final : public PermissionsBackend {
public:
    explicit FakeBackend(std::shared_ptr<FakeDesktop> desktop) : desktop_(std::move(desktop)) {}

    std::optional<bool> hasMicrophone() override { return desktop_->microphone; }
    std::unique_ptr<AudioCapturing> makeSystemAudioTap() override {
        ++desktop_->tapsMade;
        return std::make_unique<FakeTap>(desktop_);
    }
    void playCheckSound() override {
        // The count before this sound is its index: with levels {0, 0.3} the first sound gives 0,
        // the second 0.3 and the third silence. The count runs on over several checks in a test,
        // so a later check does not start the levels again. A sound is counted even if no tap
        // listens.
        const auto index = static_cast<std::size_t>(desktop_->soundsPlayed++);
        if (desktop_->handler) {
            desktop_->handler(
                frameAt(index < desktop_->soundLevels.size() ? desktop_->soundLevels[index] : 0));
        }
    }
    std::optional<QString> openSoundSettings() override {
        ++desktop_->settingsOpened;
        return desktop_->settingsProblem;
    }

private:
    std::shared_ptr<FakeDesktop> desktop_;
};

class PermissionsTest : public testing::Test {
protected:
    // Each call gives a new object over the same desktop, store and clock, much like starting the
    // app again with its settings kept.
    std::unique_ptr<Permissions> make(DesktopSession session = DesktopSession::x11) {
        return std::make_unique<Permissions>(std::make_unique<FakeBackend>(desktop), store, time, session);
    }

    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
    std::shared_ptr<InMemoryStore> store = std::make_shared<InMemoryStore>();
    velmo::test::VirtualTime time;
};

// A stored pass is believed at the next start, but a stored failure reads as unknown, not denied,
// just like no stored value. The screen is granted on X11 alone, whatever the sound server says.
TEST_F(PermissionsTest, StatesAtStartFromTheSoundServerTheSessionAndTheStoredCheck) {
    struct Case {
        std::optional<bool> microphone;
        DesktopSession session;
        QVariant stored;
        PermissionState expectedMicrophone;
        PermissionState expectedScreen;
        PermissionState expectedSystemAudio;
    };
    const std::vector<Case> cases{
        {true,
         DesktopSession::x11,
         {},
         PermissionState::granted,
         PermissionState::granted,
         PermissionState::unknown},
        {false, DesktopSession::x11, true, PermissionState::denied, PermissionState::granted,
         PermissionState::granted},
        {std::nullopt, DesktopSession::wayland, false, PermissionState::notDetermined,
         PermissionState::denied, PermissionState::unknown},
        {true, DesktopSession::none, true, PermissionState::granted, PermissionState::denied,
         PermissionState::granted},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        desktop->microphone = c.microphone;
        // The cases share one store, so each writes its own value, the first an invalid one,
        // before the object that reads it is made.
        store->setValue(c.stored, LocalState::systemAudioVerifiedKey());
        const auto permissions = make(c.session);
        EXPECT_EQ(permissions->microphone(), c.expectedMicrophone) << "case " << i;
        EXPECT_EQ(permissions->screenRecording(), c.expectedScreen) << "case " << i;
        EXPECT_EQ(permissions->systemAudio(), c.expectedSystemAudio) << "case " << i;
        // The note is there exactly when the screen is not granted.
        EXPECT_EQ(permissions->screenRecordingNote().isEmpty(), c.expectedScreen == PermissionState::granted)
            << "case " << i;
        EXPECT_FALSE(permissions->isTestingSystemAudio());
    }
    EXPECT_EQ(make(DesktopSession::wayland)->screenRecordingNote(),
              QStringLiteral("Screenshots need an X11 session."));
}

TEST_F(PermissionsTest, RefreshReadsTheMicrophoneAgainAndLeavesTheSystemAudio) {
    store->setValue(true, LocalState::systemAudioVerifiedKey());
    const auto permissions = make();
    std::vector<PermissionState> seen;
    QObject::connect(permissions.get(), &Permissions::microphoneChanged,
                     [&](PermissionState state) { seen.push_back(state); });
    // From granted, the first refresh reports notDetermined and the second, finding the same,
    // reports nothing. The later calls find false and report denied once between them, so two
    // signals are seen in all.
    desktop->microphone = std::nullopt;
    permissions->refresh();
    permissions->refresh();
    desktop->microphone = false;
    permissions->requestScreenRecording();
    permissions->refresh();
    EXPECT_EQ(seen, (std::vector<PermissionState>{PermissionState::notDetermined, PermissionState::denied}));
    EXPECT_EQ(permissions->systemAudio(), PermissionState::granted);
}

TEST_F(PermissionsTest, RequestingTheMicrophoneOpensTheSoundSettingsOnlyWhenItReadsDenied) {
    const auto permissions = make();
    permissions->requestMicrophone();
    EXPECT_EQ(desktop->settingsOpened, 0);

    desktop->microphone = false;
    permissions->refresh();
    desktop->settingsProblem = QStringLiteral("Install a sound settings program.");
    // The input is back, but the last reading still says denied. The request goes by that reading
    // and opens the settings, then reads the microphone again, which is why it ends up granted.
    desktop->microphone = true;
    permissions->requestMicrophone();
    EXPECT_EQ(desktop->settingsOpened, 1);
    EXPECT_EQ(permissions->settingsMessage(), QStringLiteral("Install a sound settings program."));
    EXPECT_EQ(permissions->microphone(), PermissionState::granted);

    desktop->settingsProblem.reset();
    permissions->openSettings(Permissions::Pane::microphone);
    // A settings program that opens without a problem clears the message of the earlier attempt.
    EXPECT_TRUE(permissions->settingsMessage().isEmpty());
    permissions->openSettings(Permissions::Pane::screenRecording);
    // One opening from the request and one from the microphone pane: the screen recording pane
    // adds none.
    EXPECT_EQ(desktop->settingsOpened, 2);
    // After a failed system-audio check the output is chosen in the same sound settings.
    permissions->openSettings(Permissions::Pane::systemAudio);
    EXPECT_EQ(desktop->settingsOpened, 3);
}

TEST_F(PermissionsTest, ALoudFirstSoundPassesAfterOneSound) {
    // Just above the threshold, which the next test pins at 0.0005, so one sound is enough.
    desktop->soundLevels = {0.0006f};
    const auto permissions = make();
    bool tapStoppedFirst = false;
    QObject::connect(permissions.get(), &Permissions::systemAudioChanged,
                     [&] { tapStoppedFirst = !desktop->tapRunning; });
    permissions->testSystemAudio();
    EXPECT_TRUE(permissions->isTestingSystemAudio());
    EXPECT_EQ(desktop->tapsMade, 1);

    time.advance(Permissions::waitBeforeSound);
    EXPECT_EQ(desktop->soundsPlayed, 1);
    time.advance(Permissions::waitAfterSound);
    EXPECT_FALSE(permissions->isTestingSystemAudio());
    EXPECT_EQ(permissions->systemAudio(), PermissionState::granted);
    EXPECT_TRUE(tapStoppedFirst);
    EXPECT_FLOAT_EQ(permissions->systemAudioTestLevel(), 0.0006f);
    EXPECT_EQ(store->value(LocalState::systemAudioVerifiedKey()), QVariant(true));

    // Gives any sound still scheduled after an early pass the time to play. The count has to stay
    // at 1.
    time.advance(5);
    EXPECT_EQ(desktop->soundsPlayed, 1);
}

TEST_F(PermissionsTest, APeakOfExactlyTheThresholdFailsAfterThreeSounds) {
    desktop->soundLevels = {0, 0.0002f, 0.0005f};
    // Makes sure that the level under test equals the threshold bit for bit. Otherwise rounding
    // could turn this into a plain pass or fail and the limit itself would go untested.
    ASSERT_EQ(velmo::core::AudioLevel::rms(frameAt(0.0005f)), Permissions::systemAudioThreshold);
    store->setValue(true, LocalState::systemAudioVerifiedKey());
    const auto permissions = make();
    std::vector<float> levels;
    QObject::connect(permissions.get(), &Permissions::systemAudioTestLevelChanged,
                     [&](float level) { levels.push_back(level); });
    permissions->testSystemAudio();
    // Three sounds take more than 2.0 seconds and at most 2.4, so the check is caught once still
    // running and once over.
    time.advance(2.0);
    EXPECT_TRUE(permissions->isTestingSystemAudio());
    time.advance(0.4);
    EXPECT_FALSE(permissions->isTestingSystemAudio());
    EXPECT_EQ(desktop->soundsPlayed, 3);
    EXPECT_EQ(permissions->systemAudio(), PermissionState::denied);
    EXPECT_EQ(store->value(LocalState::systemAudioVerifiedKey()), QVariant(false));
    // The level is a running peak and is reported when it rises: the first sound gives 0, which is
    // no change, then 0.0002 and 0.0005 follow. The peak has to exceed the threshold, so reaching
    // it is a failure.
    EXPECT_EQ(levels, (std::vector<float>{0.0002f, 0.0005f}));
    EXPECT_FALSE(desktop->tapRunning);

    time.advance(5);
    EXPECT_EQ(desktop->soundsPlayed, 3);
    // This object said denied, but a new one reads the stored false as unknown, so the user is not
    // met with an old failure.
    EXPECT_EQ(make()->systemAudio(), PermissionState::unknown);
}

TEST_F(PermissionsTest, TheSoundsWaitForTheTapsFirstData) {
    desktop->tapDeliversAtStart = false;
    desktop->soundLevels = {0.2f};
    auto permissions = make();
    permissions->testSystemAudio();
    time.advance(1.0);
    EXPECT_EQ(desktop->soundsPlayed, 0);
    // The first data, though silent, is what lets the sounds begin. The extra 0.05 below leaves
    // the check time to notice it.
    desktop->handler(frameAt(0));
    time.advance(0.05 + Permissions::waitBeforeSound);
    EXPECT_EQ(desktop->soundsPlayed, 1);
    time.advance(Permissions::waitAfterSound);
    EXPECT_EQ(permissions->systemAudio(), PermissionState::granted);

    // A tap that never delivers gets its sounds after the limit, and fails.
    permissions = make();
    permissions->testSystemAudio();
    // The count is still 1 from the first check: reaching the limit does not play a sound at once,
    // as the usual wait before a sound follows it.
    time.advance(Permissions::tapDataLimit);
    EXPECT_EQ(desktop->soundsPlayed, 1);
    time.advance(Permissions::waitBeforeSound + 0.01);
    EXPECT_EQ(desktop->soundsPlayed, 2);
    time.advance(3);
    EXPECT_FALSE(permissions->isTestingSystemAudio());
    // The single level of 0.2 was used up by the first check, so these sounds are silent and the
    // peak stays at 0.
    EXPECT_EQ(permissions->systemAudio(), PermissionState::denied);
}

TEST_F(PermissionsTest, ASecondCheckWhileOneRunsDoesNothing) {
    // A silent first sound keeps the check going past the calls at 0.5 and 1.0 seconds. The second
    // sound, at 0.3, then ends it, so two sounds in all also show that neither call restarted it.
    desktop->soundLevels = {0, 0.3f};
    const auto permissions = make();
    permissions->testSystemAudio();
    time.advance(0.5);
    permissions->testSystemAudio();
    EXPECT_EQ(desktop->tapsMade, 1);
    time.advance(0.5);
    permissions->testSystemAudio();
    time.advance(1.0);
    EXPECT_EQ(desktop->tapsMade, 1);
    EXPECT_EQ(desktop->soundsPlayed, 2);
    EXPECT_EQ(permissions->systemAudio(), PermissionState::granted);

    // Once it is over, another one runs.
    permissions->testSystemAudio();
    EXPECT_EQ(desktop->tapsMade, 2);
}

TEST_F(PermissionsTest, ATapThatCannotStartDeniesAndStoresNothing) {
    desktop->tapStarts = false;
    const auto permissions = make();
    permissions->testSystemAudio();
    // The failure is settled inside the call, with no time moved on. No level was measured, so the
    // store keeps no result.
    EXPECT_FALSE(permissions->isTestingSystemAudio());
    EXPECT_EQ(permissions->systemAudio(), PermissionState::denied);
    EXPECT_FALSE(store->value(LocalState::systemAudioVerifiedKey()).isValid());
    time.advance(5);
    EXPECT_EQ(desktop->soundsPlayed, 0);
}

TEST_F(PermissionsTest, DestroyingItDuringACheckStopsTheTapAndTheSounds) {
    auto permissions = make();
    permissions->testSystemAudio();
    time.advance(0.5);
    // At half a second the first sound has played and the rest of the check is still scheduled.
    // Destruction has to stop the tap and cancel what is pending, so five more seconds add no
    // sound and no result is stored.
    permissions.reset();
    EXPECT_FALSE(desktop->tapRunning);
    time.advance(5);
    EXPECT_EQ(desktop->soundsPlayed, 1);
    EXPECT_FALSE(store->value(LocalState::systemAudioVerifiedKey()).isValid());
}

} // namespace
