#include "CaptureTestTools.h"
#include "Components/LevelMeter.h"
#include "ConnectFixture.h"
#include "Screens/Connect/DevicePreviewAudio.h"
#include "Screens/Connect/MicrophonePreview.h"
#include "Screens/Connect/MicrophoneRow.h"
#include "support/EventLoopWait.h"

#include <Audio/Platform/PulseContext.h>
#include <QComboBox>
#include <QTemporaryDir>
#include <Runtime/EventLoopScheduler.h>
#include <Runtime/SystemClock.h>

namespace velmo::test {
namespace {

// Well above the silence of an idle feed, well below the level of speech.
constexpr float heard = 0.01f;

class ConnectAudioTest : public ConnectFixture {
protected:
    ConnectAudioTest() {
        audio = &device;
        previewClock = &core::SystemClock::shared();
    }

    // Several seconds of speech into the microphone's feed, for as long as the player lives.
    std::unique_ptr<capture_test::Player> speak() {
        const QString file = capture_test::speechFile(
            dir.path(), QStringLiteral("speech"),
            QStringLiteral(
                "Thank you for coming in today. Tell me about a system you designed, how you tested it, "
                "and what you would change about it now."));
        return std::make_unique<capture_test::Player>(QString(), QStringLiteral("micsink"), file);
    }

    QTemporaryDir dir;
    core::PulseContext context{[] {
        core::PulseContext::Options options;
        options.applicationName = QStringLiteral("connect-audio-tests");
        return options;
    }()};
    core::EventLoopScheduler scheduler;
    app::DevicePreviewAudio device{context, scheduler};
};

TEST_F(ConnectAudioTest, SpeechIntoTheMicrophoneMovesTheLevelMeter) {
    const auto view = makeView();
    ASSERT_TRUE(view->preview().isRunning()) << view->preview().error().value_or(QString()).toStdString();
    // The server's microphone is offered under its description; the monitors of outputs are not.
    QComboBox* picker = view->microphoneRow()->picker();
    const int mic = picker->findData(QStringLiteral("mic"));
    ASSERT_GT(mic, 0);
    EXPECT_EQ(picker->itemText(mic), "VirtualMic");
    EXPECT_EQ(picker->findData(QStringLiteral("spk.monitor")), -1);
    const auto player = speak();
    EXPECT_TRUE(waitUntil([&] { return view->microphoneRow()->meter()->level() > heard; }, 15000));
}

TEST_F(ConnectAudioTest, NoLevelArrivesOnceThePreviewIsStoppedWhileSpeechFlows) {
    const auto view = makeView();
    const auto player = speak();
    app::MicrophonePreview& preview = view->preview();
    int late = 0;
    QObject::connect(&preview, &app::MicrophonePreview::levelChanged, [&] { ++late; });
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(waitUntil([&] { return preview.level() > heard; }, 15000));
        // Readings are posted about every thirtieth of a second: some are on their way now.
        preview.stop();
        late = 0;
        QCoreApplication::processEvents();
        EXPECT_EQ(late, 0);
        EXPECT_EQ(preview.level(), 0.0f);
        preview.start(QString());
    }

    // Leaving the page closes the microphone the same way.
    ASSERT_TRUE(waitUntil([&] { return preview.level() > heard; }, 15000));
    view->hide();
    late = 0;
    QCoreApplication::processEvents();
    EXPECT_EQ(late, 0);
    EXPECT_FALSE(preview.isRunning());
}

} // namespace
} // namespace velmo::test
