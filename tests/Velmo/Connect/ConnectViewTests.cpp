#include "Components/LevelMeter.h"
#include "Components/ProgressSpinner.h"
#include "Components/ProminentButton.h"
#include "Components/SchemePalette.h"
#include "Components/ScreenShareHiding.h"
#include "Components/SymbolView.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Components/ToggleSwitch.h"
#include "ConnectFixture.h"
#include "Screens/Connect/EngineRow.h"
#include "Screens/Connect/MicrophonePreview.h"
#include "Screens/Connect/MicrophoneRow.h"
#include "Screens/Connect/ScreenRecordingRow.h"
#include "Screens/Connect/ScreenSharingRow.h"
#include "Screens/Connect/SpinnerButton.h"
#include "Screens/Connect/StatusLabel.h"
#include "Screens/Connect/SystemAudioRow.h"
#include "Screens/Practice/PracticeSetupSheet.h"
#include "Screens/Practice/PracticeSetupView.h"
#include "Support/WidgetImage.h"
#include "support/EventLoopWait.h"

#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>

namespace velmo::test {
namespace {

using app::PermissionState;
using core::EngineAvailability;

class ConnectViewTest : public ConnectFixture {};

TEST_F(ConnectViewTest, TheMicrophoneRowFollowsAccessAndTheSwitch) {
    struct Case {
        std::optional<bool> microphone;
        bool capture;
        QString state;
    };
    const Case cases[] = {
        {std::nullopt, true, QStringLiteral("Not requested yet")},
        {false, true, QStringLiteral("Not allowed")},
        {false, false, QStringLiteral("Not allowed")},
        {true, true, QString()},
        {true, false, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state.toStdString() + (c.capture ? " on" : " off"));
        desktop->microphone = c.microphone;
        settings.setCaptureMicrophone(c.capture);
        const auto view = makeView();
        auto* row = view->microphoneRow();
        const bool granted = c.microphone == true;
        EXPECT_EQ(row->stateLabel()->isVisible(), !granted);
        EXPECT_EQ(row->allowButton()->isVisible(), !granted);
        if (!granted) {
            EXPECT_EQ(row->stateLabel()->text(), c.state);
        }
        EXPECT_EQ(row->meter()->isVisible(), granted && c.capture);
        EXPECT_EQ(row->picker()->isVisible(), granted && c.capture);
        EXPECT_EQ(row->useSwitch()->isVisible(), granted);
        EXPECT_EQ(row->useSwitch()->isChecked(), c.capture);
        // The microphone is open exactly while access is there and it is used.
        EXPECT_EQ(view->preview().isRunning(), granted && c.capture);
        EXPECT_EQ(microphones.running, granted && c.capture ? 1 : 0);
    }
}

TEST_F(ConnectViewTest, AccessGrantedWhileShownOpensTheMicrophone) {
    desktop->microphone = false;
    const auto view = makeView();
    auto* row = view->microphoneRow();
    EXPECT_FALSE(view->preview().isRunning());

    // The request opens the sound settings, where the user connects a microphone.
    desktop->microphone = true;
    row->allowButton()->click();
    EXPECT_TRUE(waitUntil([&] { return view->preview().isRunning(); }, 2000));
    EXPECT_EQ(desktop->settingsOpened, 1);
    EXPECT_TRUE(row->meter()->isVisible());
    EXPECT_TRUE(row->picker()->isVisible());
    EXPECT_TRUE(row->useSwitch()->isVisible());
    EXPECT_FALSE(row->allowButton()->isVisible());
}

TEST_F(ConnectViewTest, TheSwitchAndThePickerStoreAtOnceAndReopenTheMicrophone) {
    microphones.devices = {{QStringLiteral("alsa_input.usb"), QStringLiteral("USB Headset"), false},
                           {QStringLiteral("mic"), QStringLiteral("Built-in"), true}};
    const auto view = makeView();
    auto* row = view->microphoneRow();
    QComboBox* picker = row->picker();
    ASSERT_EQ(picker->count(), 3);
    EXPECT_EQ(picker->itemText(0), "System default");
    EXPECT_EQ(picker->itemText(1), "USB Headset");
    EXPECT_EQ(picker->itemText(2), "Built-in");
    EXPECT_EQ(picker->currentIndex(), 0);
    ASSERT_EQ(microphones.opened.size(), 1u);
    EXPECT_EQ(microphones.opened.back(), std::nullopt);

    picker->setCurrentIndex(1);
    emit picker->activated(1);
    EXPECT_EQ(settings.microphoneUID(), "alsa_input.usb");
    EXPECT_EQ(store->value(QStringLiteral("audio.microphoneUID")).toString(), "alsa_input.usb");
    EXPECT_EQ(microphones.opened.back(), QStringLiteral("alsa_input.usb"));

    row->useSwitch()->click();
    EXPECT_FALSE(settings.captureMicrophone());
    EXPECT_FALSE(view->preview().isRunning());
    EXPECT_FALSE(row->meter()->isVisible());
    EXPECT_EQ(view->preview().level(), 0.0f);
    row->useSwitch()->click();
    EXPECT_TRUE(view->preview().isRunning());
    EXPECT_EQ(microphones.opened.back(), QStringLiteral("alsa_input.usb"));

    picker->setCurrentIndex(0);
    emit picker->activated(0);
    EXPECT_EQ(settings.microphoneUID(), QString());
    EXPECT_EQ(microphones.opened.back(), std::nullopt);
    EXPECT_EQ(microphones.running, 1);
}

TEST_F(ConnectViewTest, AStoredMicrophoneThatIsNotConnectedSelectsNothingButIsOpened) {
    settings.setMicrophoneUID(QStringLiteral("unplugged"));
    microphones.devices = {{QStringLiteral("mic"), QStringLiteral("Built-in"), true}};
    const auto view = makeView();
    EXPECT_EQ(view->microphoneRow()->picker()->currentIndex(), -1);
    ASSERT_FALSE(microphones.opened.empty());
    EXPECT_EQ(microphones.opened.back(), QStringLiteral("unplugged"));
}

TEST_F(ConnectViewTest, TheMeterShowsTheMicrophoneLevel) {
    const auto view = makeView();
    microphones.deliver(0.3f);
    EXPECT_TRUE(waitUntil([&] { return view->microphoneRow()->meter()->level() == 0.3f; }, 2000));
}

TEST_F(ConnectViewTest, AFailingMicrophoneLeavesThePageUsable) {
    microphones.failure = core::AudioCaptureError{QStringLiteral("Opening the microphone"), -2};
    const auto view = makeView();
    EXPECT_FALSE(view->preview().isRunning());
    EXPECT_TRUE(view->preview().error().has_value());
    EXPECT_EQ(view->microphoneRow()->meter()->level(), 0.0f);
    EXPECT_TRUE(view->startButton()->isEnabled());
}

TEST_F(ConnectViewTest, LeavingThePageClosesTheMicrophoneAndComingBackOpensIt) {
    const auto view = makeView();
    ASSERT_EQ(microphones.running, 1);
    view->hide();
    EXPECT_EQ(microphones.running, 0);
    // Changes while away open nothing.
    settings.setMicrophoneUID(QStringLiteral("mic"));
    EXPECT_EQ(microphones.running, 0);
    view->show();
    EXPECT_EQ(microphones.running, 1);
    EXPECT_EQ(microphones.opened.back(), QStringLiteral("mic"));
}

TEST_F(ConnectViewTest, TheSystemAudioRowShowsTheCheckAndItsOutcome) {
    struct Case {
        bool verified;
        bool capture;
    };
    for (const auto& c : {Case{false, true}, Case{true, true}, Case{false, false}, Case{true, false}}) {
        SCOPED_TRACE(testing::Message() << "verified " << c.verified << " capture " << c.capture);
        store->setValue(c.verified, core::LocalState::systemAudioVerifiedKey());
        settings.setCaptureSystemAudio(c.capture);
        model.reset();
        makeModelAndSession();
        const auto view = makeView();
        auto* row = view->systemAudioRow();
        EXPECT_EQ(row->captionLabel()->text(), "Captures the other participants' audio");
        EXPECT_FALSE(row->openSettingsButton()->isVisible());
        EXPECT_EQ(row->allowedLabel()->isVisible(), c.capture && c.verified);
        EXPECT_EQ(row->testButton()->isVisible(), c.capture);
        EXPECT_EQ(row->testButton()->label(), c.verified ? "Test again" : "Test");
        EXPECT_TRUE(row->useSwitch()->isVisible());
        EXPECT_EQ(row->useSwitch()->isChecked(), c.capture);
    }
}

TEST_F(ConnectViewTest, ACheckThatHearsNothingPointsToTheSoundSettings) {
    desktop->hearsCheckSound = false;
    const auto view = makeView();
    auto* row = view->systemAudioRow();
    auto* test = row->testButton();
    EXPECT_EQ(test->toolTip(), "Plays a short tone and checks that TalkZaffo can hear it.");
    test->click();
    ASSERT_TRUE(waitUntil([&] { return model->permissions().isTestingSystemAudio(); }, 2000));
    EXPECT_TRUE(test->isSpinning());
    EXPECT_FALSE(test->isEnabled());

    time.advance(5);
    EXPECT_FALSE(model->permissions().isTestingSystemAudio());
    EXPECT_EQ(model->permissions().systemAudio(), PermissionState::denied);
    EXPECT_FALSE(test->isSpinning());
    EXPECT_TRUE(test->isEnabled());
    EXPECT_EQ(test->label(), "Test");
    EXPECT_EQ(row->captionLabel()->text(),
              "No audio was heard. Check the output device in the system's sound settings, then test again.");
    ASSERT_TRUE(row->openSettingsButton()->isVisible());
    row->openSettingsButton()->click();
    EXPECT_EQ(desktop->settingsOpened, 1);

    // Heard the second time.
    desktop->hearsCheckSound = true;
    test->click();
    ASSERT_TRUE(waitUntil([&] { return model->permissions().isTestingSystemAudio(); }, 2000));
    time.advance(5);
    EXPECT_EQ(test->label(), "Test again");
    EXPECT_TRUE(row->allowedLabel()->isVisible());
    EXPECT_FALSE(row->openSettingsButton()->isVisible());
    EXPECT_EQ(row->allowedLabel()->text(), "Allowed");
}

TEST_F(ConnectViewTest, TheSubtitleNeedsTheMicrophoneAndAVerifiedSystemAudio) {
    const auto view = makeView();
    EXPECT_EQ(view->subtitleLabel()->text(), "Set up your audio and permissions, then start transcribing.");
    EXPECT_EQ(view->sessionTitleLabel()->text(), "Acme final round");
    view->systemAudioRow()->testButton()->click();
    ASSERT_TRUE(waitUntil([&] { return model->permissions().isTestingSystemAudio(); }, 2000));
    time.advance(5);
    EXPECT_EQ(view->subtitleLabel()->text(), "You're all set. Start to begin transcribing.");
}

TEST_F(ConnectViewTest, ScreenRecordingIsAllowedOnX11AndRequestedElsewhere) {
    for (const auto session : {app::DesktopSession::x11, app::DesktopSession::wayland}) {
        desktopSession = session;
        model.reset();
        makeModelAndSession();
        const auto view = makeView();
        auto* row = view->screenRecordingRow();
        const bool x11 = session == app::DesktopSession::x11;
        EXPECT_EQ(row->allowButton()->isVisible(), !x11);
        EXPECT_EQ(row->allowedLabel()->isVisible(), x11);
        EXPECT_EQ(row->captionLabel()->text(), "Enables screenshots. Optional.");
        if (!x11) {
            row->allowButton()->click();
            EXPECT_TRUE(row->allowButton()->isVisible());
        }
    }
}

TEST_F(ConnectViewTest, TheEngineRowShowsCheckingReadyAndUnavailable) {
    const auto view = makeView();
    auto* row = view->engineRow();
    EXPECT_TRUE(row->spinner()->isVisible());
    EXPECT_FALSE(row->statusLabel()->isVisible());
    EXPECT_EQ(row->captionLabel()->text(), "On-device model on this computer. Nothing leaves the device.");
    EXPECT_FALSE(view->practiseButton()->isEnabled());
    EXPECT_TRUE(view->startButton()->isEnabled());

    engineReports(EngineAvailability::ready());
    EXPECT_FALSE(row->spinner()->isVisible());
    EXPECT_EQ(row->statusLabel()->text(), "Ready");
    EXPECT_EQ(row->statusLabel()->symbol(), "checkmark.circle.fill");
    EXPECT_TRUE(view->practiseButton()->isEnabled());

    settings.setEngine(core::EngineChoice::server);
    settings.setServerModel(QString());
    EXPECT_EQ(row->captionLabel()->text(), "No model selected at http://localhost:11434/v1 (this computer)");
    engineReports(EngineAvailability::unavailable(QStringLiteral("The model server is not running.")));
    EXPECT_EQ(row->statusLabel()->text(), "Unavailable");
    EXPECT_EQ(row->statusLabel()->symbol(), "exclamationmark.triangle.fill");
    EXPECT_EQ(
        row->captionLabel()->text(),
        "The model server is not running.\nNo model selected at http://localhost:11434/v1 (this computer)");
    EXPECT_FALSE(view->practiseButton()->isEnabled());
    EXPECT_TRUE(view->startButton()->isEnabled());
}

TEST_F(ConnectViewTest, HidingFromScreenSharingShowsThePreferenceButCannotBeChangedHere) {
    const auto view = makeView();
    auto* row = view->screenSharingRow();
    auto* hide = row->hideSwitch();
    EXPECT_TRUE(hide->isChecked());
    EXPECT_FALSE(hide->isEnabled());
    EXPECT_EQ(row->captionLabel()->text(), app::screenShareHidingUnavailable);
    EXPECT_EQ(hide->toolTip(), app::screenShareHidingUnavailable);
    hide->click();
    EXPECT_TRUE(settings.hideFromScreenShare());
    EXPECT_TRUE(hide->isChecked());

    // A preference changed elsewhere still shows.
    settings.setHideFromScreenShare(false);
    EXPECT_FALSE(hide->isChecked());
    EXPECT_EQ(row->findChild<app::SymbolView*>()->symbol(), "eye");
    EXPECT_EQ(row->captionLabel()->text(), app::screenShareHidingUnavailable);
}

TEST_F(ConnectViewTest, StartNeedsOneOfTheCaptureSwitches) {
    const auto view = makeView();
    settings.setCaptureMicrophone(false);
    EXPECT_TRUE(view->startButton()->isEnabled());
    settings.setCaptureSystemAudio(false);
    EXPECT_FALSE(view->startButton()->isEnabled());
    EXPECT_EQ(view->startButton()->toolTip(), "Turn on the microphone or system audio to start.");
    settings.setCaptureMicrophone(true);
    EXPECT_TRUE(view->startButton()->isEnabled());
    EXPECT_EQ(view->startButton()->toolTip(), "Start transcribing");
}

TEST_F(ConnectViewTest, StartAsksForTheMicrophoneThenStartsOneSessionLive) {
    desktop->microphone = false;
    engineReports(std::nullopt);
    const auto view = makeView();
    engineReports(EngineAvailability::ready());
    auto* start = view->startButton();
    start->click();
    start->click();
    EXPECT_TRUE(view->isStarting());
    EXPECT_EQ(start->text(), "Connecting…");
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(view->practiseButton()->isEnabled());
    EXPECT_TRUE(view->editButton()->isEnabled());

    ASSERT_TRUE(waitUntil([&] { return !starts.empty(); }, 2000));
    drain();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].sessionID, "s1");
    EXPECT_TRUE(starts[0].captureAudio);
    EXPECT_EQ(starts[0].practice, std::nullopt);
    // Access was refused, so the request opened the sound settings; the start went on.
    EXPECT_EQ(desktop->settingsOpened, 1);

    startsDone[0]();
    EXPECT_FALSE(view->isStarting());
    EXPECT_EQ(start->text(), "Start session");
    EXPECT_TRUE(start->isEnabled());
    EXPECT_TRUE(view->practiseButton()->isEnabled());
}

TEST_F(ConnectViewTest, TheMicrophoneIsReleasedBeforeTheSessionStarts) {
    const auto view = makeView();
    ASSERT_EQ(microphones.running, 1);
    microphones.deliver(0.7f);
    view->startButton()->click();
    EXPECT_EQ(microphones.running, 0);
    ASSERT_TRUE(waitUntil([&] { return !starts.empty(); }, 2000));
    EXPECT_EQ(microphones.running, 0);
    // The reading that was on its way when the start closed the microphone is dropped.
    EXPECT_EQ(view->preview().level(), 0.0f);
    // A watched change while the start runs does not reopen it under the session being opened.
    settings.setMicrophoneUID(QStringLiteral("mic"));
    EXPECT_EQ(microphones.running, 0);
    startsDone[0]();
    // A start that left the page in place: the microphone stays closed until something changes.
    EXPECT_EQ(microphones.running, 0);
    settings.setMicrophoneUID(QString());
    EXPECT_EQ(microphones.running, 1);
}

TEST_F(ConnectViewTest, OnlySystemAudioStartsWithoutAskingForTheMicrophone) {
    desktop->microphone = false;
    settings.setCaptureMicrophone(false);
    const auto view = makeView();
    view->startButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !starts.empty(); }, 2000));
    EXPECT_EQ(desktop->settingsOpened, 0);
}

TEST_F(ConnectViewTest, ThePageMayGoWhileTheStartRuns) {
    auto view = makeView();
    view->startButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !starts.empty(); }, 2000));
    view.reset();
    startsDone[0]();
}

TEST_F(ConnectViewTest, PractiseOpensTheSetUpAndItsStartBeginsAPracticeSession) {
    desktop->microphone = false;
    settings.setCaptureMicrophone(false);
    const auto view = makeView();
    engineReports(EngineAvailability::ready());
    ASSERT_TRUE(view->practiseButton()->isEnabled());

    view->practiseButton()->click();
    QPointer<app::PracticeSetupSheet> sheet = view->practiceSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(sheet->isWindow());
    EXPECT_TRUE(view->rect().contains(QRect(sheet->mapTo(view.get(), QPoint()), sheet->size())));
    sheet->view()->cancelButton()->click();
    EXPECT_EQ(view->practiceSheet(), nullptr);
    drain();
    EXPECT_TRUE(starts.empty());

    view->practiseButton()->click();
    sheet = view->practiceSheet();
    ASSERT_NE(sheet, nullptr);
    settings.setPracticeQuestionCount(7);
    sheet->view()->startButton()->click();
    EXPECT_EQ(view->practiceSheet(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !starts.empty(); }, 2000));
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_TRUE(starts[0].practice.has_value());
    EXPECT_EQ(*starts[0].practice, settings.practiceSetup());
    EXPECT_EQ(starts[0].practice->questionCount(), 7);
    // A practice session speaks with the user, so the microphone is asked for even when switched off.
    EXPECT_EQ(desktop->settingsOpened, 1);
    EXPECT_TRUE(waitUntil([&] { return sheet.isNull(); }, 2000));
}

TEST_F(ConnectViewTest, EscapeOnTheSheetCancels) {
    const auto view = makeView();
    engineReports(EngineAvailability::ready());
    view->practiseButton()->click();
    ASSERT_NE(view->practiceSheet(), nullptr);
    view->practiceSheet()->reject();
    EXPECT_EQ(view->practiceSheet(), nullptr);
    drain();
    EXPECT_TRUE(starts.empty());
}

TEST_F(ConnectViewTest, ReturnStartsTheSessionWhileStartCanBePressed) {
    const auto view = makeView();
    // Pressed on a control that does not take Return, as the user would.
    QWidget* focused = view->engineRow();
    const auto pressReturn = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(focused, &press);
    };
    settings.setCaptureMicrophone(false);
    settings.setCaptureSystemAudio(false);
    pressReturn();
    drain();
    EXPECT_FALSE(view->isStarting());

    settings.setCaptureSystemAudio(true);
    pressReturn();
    EXPECT_TRUE(view->isStarting());
    pressReturn();
    ASSERT_TRUE(waitUntil([&] { return !starts.empty(); }, 2000));
    drain();
    EXPECT_EQ(starts.size(), 1u);
}

TEST_F(ConnectViewTest, BackAndEditMoveToTheirPages) {
    const auto view = makeView();
    view->editButton()->click();
    EXPECT_TRUE(std::holds_alternative<app::route::Editor>(model->route()));
    EXPECT_EQ(model->draft().id, "s1");
    EXPECT_FALSE(model->draftIsNew());
    view->backButton()->click();
    EXPECT_TRUE(std::holds_alternative<app::route::Sessions>(model->route()));
}

TEST_F(ConnectViewTest, RendersInBothSchemes) {
    const QString folder = qEnvironmentVariable("VELMO_RENDER_DIR");
    for (const auto scheme : {app::ColorScheme::light, app::ColorScheme::dark}) {
        // 0: nothing granted; 1: all ready; 2: failed check, engine unavailable; 3: check and start running.
        for (const int state : {0, 1, 2, 3}) {
            desktop->microphone = state == 0 ? std::optional<bool>() : std::optional<bool>(true);
            desktop->hearsCheckSound = state != 2;
            model.reset();
            makeModelAndSession();
            const auto view = makeView(false);
            app::SchemePalette::apply(view.get(), scheme);
            view->show();
            if (state == 3) {
                view->systemAudioRow()->testButton()->click();
                view->startButton()->click();
                drain();
                EXPECT_TRUE(view->systemAudioRow()->testButton()->isSpinning());
            } else if (state > 0) {
                view->systemAudioRow()->testButton()->click();
                drain();
                time.advance(5);
                engineReports(state == 1 ? EngineAvailability::ready()
                                         : EngineAvailability::unavailable(QStringLiteral(
                                               "No on-device model is installed on this computer.")));
                microphones.deliver(0.2f);
                drain();
            }
            // Layout requests climb one level per pass, out of the scroll area's content too.
            for (int pass = 0; pass < 8; ++pass)
                drain();
            const QImage image = renderWidget(*view);
            const QColor background = app::Theme::windowBackground().resolved(scheme);
            EXPECT_TRUE(colorsNear(image.pixelColor(2, 2), background));
            // The column fits the page: nothing is cut off at the right edge.
            EXPECT_LE(view->findChild<app::ScreenSharingRow*>()->mapTo(view.get(), QPoint(0, 0)).x() +
                          view->findChild<app::ScreenSharingRow*>()->width(),
                      view->width());
            if (!folder.isEmpty())
                image.save(
                    QDir(folder).filePath(QStringLiteral("connect-%1-%2.png")
                                              .arg(state)
                                              .arg(scheme == app::ColorScheme::dark ? "dark" : "light")));
        }
    }
}

} // namespace
} // namespace velmo::test
