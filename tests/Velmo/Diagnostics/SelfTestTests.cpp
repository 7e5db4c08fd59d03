/*
 * Runs the self-test's checks against scripted services and compares the JSON they return. The
 * fixture fills one set of services with fakes, and each test changes what it needs before it
 * builds a SelfTest on them. The fakes for keys and permissions are made anew on request and share
 * one FakeMachine, through which a test sets their behaviour and afterwards sees what was left
 * grabbed, played or running. The system audio check is also run on its own at several sound
 * levels.
 */
#include "Diagnostics/SelfTest.h"
#include "Diagnostics/SpeechSelfCheck.h"
#include "Diagnostics/SystemAudioSelfCheck.h"
#include "Services/HotkeyAction.h"
#include "Services/UnavailableKeyGrabber.h"
#include "support/ScriptedSpeechRecognizer.h"

#include <AI/NoOnDeviceModel.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <Runtime/EventLoopScheduler.h>
#include <gtest/gtest.h>
#include <set>

using namespace velmo::app;
using nlohmann::json;
using velmo::core::AudioBuffer;
using velmo::core::AudioCaptureError;
using velmo::core::AudioCapturing;
using velmo::core::OnDeviceModel;

namespace {

// What the fakes below share with the test: the keys other clients hold, the keys grabbed now,
// the microphone the sound server lists and the level each check sound reaches the tap with.
struct FakeMachine {
    // Ids for which grab() answers false, as if another client had them.
    std::set<quint32> keysHeldElsewhere;
    std::set<quint32> grabbed;
    // No value is a third answer besides yes and no; the permission test expects a status of its
    // own for it.
    std::optional<bool> microphone = true;
    bool tapStarts = true;
    float soundLevel = 0;
    int soundsPlayed = 0;
    // Set only while a tap runs, so an empty handler after a check shows that the tap was stopped.
    AudioCapturing::Handler tapHandler;
};

// A system voice that cannot speak, as one whose library failed to start.
class SilentVoice final : public SystemVoice {
public:
    explicit SilentVoice(velmo::core::Scheduler& mainThread) : mainThread_(mainThread) {}
    velmo::core::RequestHandle render(const QString&, std::function<void(Result)> done) override {
        // Posted, not called within render(), so the caller has its handle before the failure
        // arrives; it comes only once the main thread's event loop runs.
        mainThread_.post([done = std::move(done)] { done(std::nullopt); });
        return {};
    }

private:
    velmo::core::Scheduler& mainThread_;
};

class FakeKeyGrabber final : public GlobalKeyGrabber {
public:
    // Ownership of the machine is shared because the grabber itself is handed over to the code
    // under test; the record of grabbed keys must still be there when the test reads it.
    explicit FakeKeyGrabber(std::shared_ptr<FakeMachine> machine) : machine_(std::move(machine)) {}
    void setPressHandler(PressHandler) override {}
    bool grab(quint32 id, const HotkeyCombination&) override {
        if (machine_->keysHeldElsewhere.contains(id)) {
            return false;
        }
        machine_->grabbed.insert(id);
        return true;
    }
    void release(quint32 id) override { machine_->grabbed.erase(id); }

private:
    std::shared_ptr<FakeMachine> machine_;
};

// With a single frame of one channel, the peak of the buffer is exactly `level`.
AudioBuffer frameAt(float level) {
    auto buffer = AudioBuffer::create({48000, 1, velmo::core::SampleType::float32, true}, 1);
    buffer->setFrameLength(1);
    buffer->floatChannel(0)[0] = level;
    return *buffer;
}

// Delivers one silent buffer when started and one buffer at the machine's level per sound.
class FakeTap final : public AudioCapturing {
public:
    explicit FakeTap(std::shared_ptr<FakeMachine> machine) : machine_(std::move(machine)) {}
    ~FakeTap() override { stop(); }
    velmo::core::Expected<void, AudioCaptureError> start(Handler handler, InterruptionHandler) override {
        if (!machine_->tapStarts) {
            return velmo::core::Unexpected{AudioCaptureError{QStringLiteral("Finding the output device"), 0}};
        }
        machine_->tapHandler = std::move(handler);
        // Arrives before start() has returned, so the receiver must be ready for buffers by the
        // time it calls start().
        machine_->tapHandler(frameAt(0));
        return {};
    }
    void stop() override { machine_->tapHandler = {}; }

private:
    std::shared_ptr<FakeMachine> machine_;
};

class FakeBackend final : public PermissionsBackend {
public:
    explicit FakeBackend(std::shared_ptr<FakeMachine> machine) : machine_(std::move(machine)) {}
    std::optional<bool> hasMicrophone() override { return machine_->microphone; }
    std::unique_ptr<AudioCapturing> makeSystemAudioTap() override {
        return std::make_unique<FakeTap>(machine_);
    }
    void playCheckSound() override {
        ++machine_->soundsPlayed;
        // Without a running tap the sound is counted but nothing hears it.
        if (machine_->tapHandler) {
            machine_->tapHandler(frameAt(machine_->soundLevel));
        }
    }
    std::optional<QString> openSoundSettings() override { return std::nullopt; }

private:
    std::shared_ptr<FakeMachine> machine_;
};

// An installed model that answers with a fixed text, in one snapshot.
class FixedAnswerModel final : public OnDeviceModel {
public:
    explicit FixedAnswerModel(QString answer) : answer_(std::move(answer)) {}
    Availability availability() const override { return Availability::available; }
    std::optional<int> contextSize() const override { return 2048; }
    bool acceptsImages() const override { return false; }
    velmo::core::Expected<void, Error> respond(const QString&, const QString&, const std::optional<QImage>&,
                                               const Options&,
                                               const std::function<bool(const QString&)>& snapshot) override {
        // An empty answer sends no snapshot and still returns success, so a caller has to notice
        // by itself that no text came.
        if (!answer_.isEmpty()) {
            snapshot(answer_);
        }
        return {};
    }

private:
    QString answer_;
};

class SelfTestTest : public testing::Test {
protected:
    // The services get plain pointers to fixture members, and the factories capture the fixture.
    // The factories read `machine` only when called, so a test may change its settings after this
    // constructor.
    SelfTestTest() {
        services.mainThread = &mainThread;
        services.temporaryFolder = temporary.path();
        services.onDeviceModel = std::make_shared<velmo::core::NoOnDeviceModel>();
        services.recognizer = &recognizer;
        services.systemVoice = std::make_shared<SilentVoice>(mainThread);
        services.inputDevices = [] {
            return std::vector<velmo::core::AudioInputDevice>{
                {QStringLiteral("mic"), QStringLiteral("Desk microphone"), true},
                {QStringLiteral("usb"), QStringLiteral("Headset"), false}};
        };
        services.processesUsingInput = [] {
            return std::vector<velmo::core::AudioInputProcess>{{41, QStringLiteral("pid:41")}};
        };
        services.makeKeyGrabber = [this] { return std::make_unique<FakeKeyGrabber>(machine); };
        services.makePermissionsBackend = [this] { return std::make_unique<FakeBackend>(machine); };
    }

    // Counts only names with the self-test's own prefix, both files and folders, so a test can put
    // other files into the same temporary folder.
    QStringList leftovers() const {
        return QDir(temporary.path())
            .entryList({QStringLiteral("velmo-selftest-*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QTemporaryDir temporary;
    velmo::core::EventLoopScheduler mainThread;
    velmo::test::ScriptedSpeechRecognizer recognizer;
    std::shared_ptr<FakeMachine> machine = std::make_shared<FakeMachine>();
    // Declared after everything it points to, so it is destroyed before the scheduler and the
    // recogniser.
    SelfTestServices services;
};

TEST_F(SelfTestTest, ReportHasEveryMemberAndTheTapOnlyWithAudio) {
    const json withoutAudio = SelfTest(services).run(false);
    for (const char* key : {"app", "system", "database", "onDeviceModel", "speech", "audioDevices", "hotkeys",
                            "permissions", "textRecognition"}) {
        EXPECT_TRUE(withoutAudio.contains(key)) << key;
    }
    EXPECT_FALSE(withoutAudio.contains("systemAudioTap"));
    EXPECT_EQ(withoutAudio["app"]["version"], "development");
    EXPECT_EQ(withoutAudio["app"]["bundleIdentifier"], "(not bundled)");
    EXPECT_FALSE(withoutAudio["system"].contains("macOS"));
    EXPECT_GT(withoutAudio["system"]["memoryGB"].get<int>(), 0);

    // With a tap that refuses to start, the report must still hold the member, now with an error
    // in place of a measurement.
    machine->tapStarts = false;
    const json withAudio = SelfTest(services).run(true);
    ASSERT_TRUE(withAudio.contains("systemAudioTap"));
    EXPECT_EQ(withAudio["systemAudioTap"]["ok"], false);
    EXPECT_TRUE(withAudio["systemAudioTap"].contains("error"));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

TEST_F(SelfTestTest, ReportTextIsSortedPrettyJsonWithOneLineFeed) {
    const QByteArray text = SelfTest::reportText(json{{"b", 1}, {"a", json{{"ok", true}}}});
    // The input names b before a; the text must have a first, two spaces per level and a space on
    // both sides of each colon.
    EXPECT_EQ(text, "{\n  \"a\" : {\n    \"ok\" : true\n  },\n  \"b\" : 1\n}\n");
    // JSON has no way to write NaN; the text is then the line feed alone, not "null".
    EXPECT_EQ(SelfTest::reportText(json(std::nan(""))), "\n");
}

TEST_F(SelfTestTest, DatabaseRoundTripLeavesNoFolderAlsoWhenItFails) {
    EXPECT_EQ(SelfTest(services).databaseCheck(), (json{{"ok", true}}));
    EXPECT_TRUE(leftovers().isEmpty());

    // A plain file stands where the temporary folder should be. No folder can be created below a
    // file, whatever the user's rights, so the check is sure to fail.
    QFile blocker(temporary.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    services.temporaryFolder = blocker.fileName();
    const json failed = SelfTest(services).databaseCheck();
    EXPECT_EQ(failed["ok"], false);
    EXPECT_FALSE(failed["error"].get<std::string>().empty());
    // Still looks in the fixture's folder; the blocking file does not have the prefix and is not
    // counted.
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(SelfTestTest, ModelCheckReportsAMissingModelByItsReasonAlone) {
    // The whole object is compared, so a further member such as an error or a time would fail the
    // test.
    EXPECT_EQ(SelfTest(services).modelCheck(),
              (json{{"ok", false}, {"reason", "No on-device model is installed on this computer."}}));
}

TEST_F(SelfTestTest, ModelCheckTimesAndCutsTheAnswer) {
    // 200 characters go in and the sample must hold the first 160.
    services.onDeviceModel = std::make_shared<FixedAnswerModel>(QString(200, u'x'));
    const json answered = SelfTest(services).modelCheck();
    EXPECT_EQ(answered["ok"], true);
    EXPECT_EQ(answered["contextTokens"], 2048);
    EXPECT_EQ(answered["acceptsImages"], false);
    EXPECT_EQ(answered["sample"].get<std::string>(), std::string(160, 'x'));
    // Equal times are allowed, since the fake sends its whole answer in one snapshot and returns
    // at once.
    EXPECT_GE(answered["secondsTotal"].get<double>(), answered["secondsToFirstText"].get<double>());

    // The engine takes an empty reply for a failure.
    services.onDeviceModel = std::make_shared<FixedAnswerModel>(QString());
    const json silent = SelfTest(services).modelCheck();
    EXPECT_EQ(silent["ok"], false);
    EXPECT_FALSE(silent["error"].get<std::string>().empty()) << silent.dump();
}

TEST_F(SelfTestTest, SpeechCheckWithoutRecogniserOrVoice) {
    velmo::test::ScriptedSpeechRecognizer::Script script;
    script.available = false;
    velmo::test::ScriptedSpeechRecognizer unavailable(script);
    services.recognizer = &unavailable;
    EXPECT_EQ(SelfTest(services).speechCheck(),
              (json{{"ok", false}, {"reason", "The speech recogniser is not available"}}));

    services.recognizer = &recognizer;
    // The recogniser is there now but the voice renders nothing: the check fails, yet the locales
    // are reported all the same.
    const json silent = SelfTest(services).speechCheck();
    EXPECT_EQ(silent["ok"], false);
    EXPECT_EQ(silent["installedLocales"], json::array({"en-US"}));
    EXPECT_EQ(silent["supportedLocales"], 1);
    EXPECT_EQ(silent["error"], SpeechSelfCheck::voiceFailed.toStdString());
    EXPECT_TRUE(leftovers().isEmpty());

    // Having no voice at all must give the same error as a voice that fails.
    services.systemVoice = nullptr;
    EXPECT_EQ(SelfTest(services).speechCheck()["error"], SpeechSelfCheck::voiceFailed.toStdString());
}

TEST_F(SelfTestTest, AudioDevicesAreListedWithoutTheirIds) {
    // The fixture's ids "mic" and "usb" must not appear; the exact comparison would catch them as
    // extra members.
    EXPECT_EQ(SelfTest(services).audioDeviceCheck(),
              (json{{"ok", true},
                    {"inputDevices", json::array({json{{"name", "Desk microphone"}, {"isDefault", true}},
                                                  json{{"name", "Headset"}, {"isDefault", false}}})},
                    {"processesUsingMicrophone", json::array({"pid:41"})}}));
}

TEST_F(SelfTestTest, HotkeysHeldElsewhereAreNamedAndNothingStaysGrabbed) {
    EXPECT_EQ(SelfTest(services).hotkeyCheck(),
              (json{{"ok", true}, {"registered", 15}, {"total", 15}, {"unavailable", json::array()}}));

    // Two of the 15 keys are refused, which leaves 13 registered. The order of the names counts in
    // the comparison: moveUp comes before answer, though it is put in second here.
    machine->keysHeldElsewhere = {rawValue(HotkeyAction::answer), rawValue(HotkeyAction::moveUp)};
    EXPECT_EQ(SelfTest(services).hotkeyCheck(),
              (json{{"ok", false},
                    {"registered", 13},
                    {"total", 15},
                    {"unavailable", json::array({display(HotkeyAction::moveUp).toStdString(),
                                                 display(HotkeyAction::answer).toStdString()})}}));
    // The 13 keys that were grabbed leave this set only through release(), so the check must have
    // given each of them back.
    EXPECT_TRUE(machine->grabbed.empty());

    services.makeKeyGrabber = [] { return std::make_unique<UnavailableKeyGrabber>(); };
    // Here every grab is refused, and all 15 actions must be listed as unavailable.
    const json withoutX = SelfTest(services).hotkeyCheck();
    EXPECT_EQ(withoutX["registered"], 0);
    EXPECT_EQ(withoutX["unavailable"].size(), 15u);
}

TEST_F(SelfTestTest, PermissionsAreOnlyRead) {
    struct Case {
        std::optional<bool> microphone;
        DesktopSession session;
        const char* status;
        bool screenshots;
    };
    // Each case changes the microphone and the session together; of the three sessions only x11 is
    // expected to grant screenshots.
    for (const Case& c :
         {Case{true, DesktopSession::x11, "3", true}, Case{false, DesktopSession::wayland, "2", false},
          Case{std::nullopt, DesktopSession::none, "0", false}}) {
        machine->microphone = c.microphone;
        services.session = c.session;
        EXPECT_EQ(SelfTest(services).permissionFacts(),
                  (json{{"microphone", c.status}, {"screenRecordingGranted", c.screenshots}}));
    }
    // The backend could play its check sound, but merely reading the permissions must not make the
    // machine audible.
    EXPECT_EQ(machine->soundsPlayed, 0);
}

TEST_F(SelfTestTest, TextRecognitionReadsBothLinesOfThePaintedImage) {
    const json result = SelfTest(services).textRecognitionCheck();
    EXPECT_EQ(result["ok"], true) << result.dump();
    EXPECT_GT(result["jpegBytes"].get<int>(), 0);
}

TEST(SystemAudioSelfCheckTest, SilenceAndSoundAreTold) {
    for (const float level : {0.0f, 0.0005f, 0.2f}) {
        auto machine = std::make_shared<FakeMachine>();
        machine->soundLevel = level;
        const json result =
            SystemAudioSelfCheck(std::make_unique<FakeBackend>(machine), SelfTest::silenceLevel).run();
        // The verdict is taken from the limit itself and is strict: a peak equal to silenceLevel
        // would still be silence.
        const bool heard = level > SelfTest::silenceLevel;
        EXPECT_EQ(result["ok"], heard) << level;
        // One silent buffer from the start of the tap and one for each of the three sounds: 1 + 3
        // = 4.
        EXPECT_EQ(result["buffersReceived"], 4) << level;
        // The peak is the highest level of all buffers, so at 0.2 the silent first one does not
        // pull it down, and a level too low to count as heard is still reported as measured.
        EXPECT_FLOAT_EQ(result["peakLevel"].get<float>(), level);
        EXPECT_EQ(
            result["note"],
            (heard ? SystemAudioSelfCheck::heardNote : SystemAudioSelfCheck::silenceNote).toStdString());
        EXPECT_EQ(machine->soundsPlayed, 3);
        EXPECT_FALSE(machine->tapHandler) << "the tap still runs";
    }
}

} // namespace
