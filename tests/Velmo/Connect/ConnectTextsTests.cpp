#include "Screens/Connect/ConnectFooter.h"
#include "Screens/Connect/ConnectTexts.h"
#include "Services/PermissionText.h"
#include "Settings/AppSettings.h"
#include "Settings/InMemoryStore.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::core::EngineAvailability;
using velmo::core::EngineChoice;

namespace {

TEST(ConnectTextsTest, TheSubtitleNeedsBothAudioPermissions) {
    const PermissionState states[] = {PermissionState::granted, PermissionState::denied,
                                      PermissionState::notDetermined, PermissionState::unknown};
    for (const auto microphone : states) {
        for (const auto systemAudio : states) {
            const bool ready =
                microphone == PermissionState::granted && systemAudio == PermissionState::granted;
            EXPECT_EQ(ConnectTexts::subtitle(microphone, systemAudio),
                      ready ? QStringLiteral("You're all set. Start to begin transcribing.")
                            : QStringLiteral("Set up your audio and permissions, then start transcribing."));
        }
    }
}

TEST(ConnectTextsTest, PermissionStatesReadAsTheirTexts) {
    EXPECT_EQ(permissionText(PermissionState::granted), "Allowed");
    EXPECT_EQ(permissionText(PermissionState::denied), "Not allowed");
    EXPECT_EQ(permissionText(PermissionState::notDetermined), "Not requested yet");
    EXPECT_EQ(permissionText(PermissionState::unknown), "Not checked yet");
}

TEST(ConnectTextsTest, TheEngineCaptionNamesTheEngineOrWhyItCannotAnswer) {
    struct Case {
        EngineChoice engine;
        QString model;
        QString address;
        std::optional<EngineAvailability> status;
        QString caption;
    };
    const QString local = QStringLiteral("http://localhost:11434/v1");
    const Case cases[] = {
        {EngineChoice::onDevice,
         {},
         local,
         std::nullopt,
         QStringLiteral("On-device model on this computer. Nothing leaves the device.")},
        {EngineChoice::server,
         {},
         local,
         EngineAvailability::ready(),
         QStringLiteral("No model selected at http://localhost:11434/v1 (this computer)")},
        {EngineChoice::server, QStringLiteral("llama3"), QStringLiteral("https://models.example.com/v1"),
         std::nullopt, QStringLiteral("llama3 at https://models.example.com/v1 (remote)")},
        // A password in the stored address never reaches the screen.
        {EngineChoice::server, QStringLiteral("llama3"),
         QStringLiteral("https://me:secret@models.example.com/v1"), std::nullopt,
         QStringLiteral("llama3 at https://models.example.com/v1 (remote)")},
        {EngineChoice::server, QStringLiteral("qwen"), QStringLiteral("http://user@127.0.0.1:8080/v1"),
         std::nullopt, QStringLiteral("qwen at http://127.0.0.1:8080/v1 (this computer)")},
        {EngineChoice::cloud,
         {},
         local,
         EngineAvailability::ready(),
         QStringLiteral("TalkZaffo AI in the cloud. The conversation is sent to it to write answers.")},
        // Why not, and which server and model were tried.
        {EngineChoice::server, QStringLiteral("llama3"), local,
         EngineAvailability::unavailable(QStringLiteral("The model server is not running.")),
         QStringLiteral(
             "The model server is not running.\nllama3 at http://localhost:11434/v1 (this computer)")},
        {EngineChoice::server,
         {},
         QStringLiteral("http://127.0.0.1:9/v1"),
         EngineAvailability::unavailable(QStringLiteral("No model is set for the server (SERVER_MODEL).")),
         QStringLiteral(
             "No model is set for the server (SERVER_MODEL).\nNo model selected at http://127.0.0.1:9/v1 "
             "(this computer)")},
        {EngineChoice::cloud,
         {},
         local,
         EngineAvailability::unavailable(QStringLiteral("Sign in.")),
         QStringLiteral("Sign in.")},
    };
    for (const auto& c : cases) {
        velmo::core::AppSettings settings(std::make_shared<velmo::core::InMemoryStore>());
        settings.setEngine(c.engine);
        settings.setServerModel(c.model);
        settings.setServerBaseURL(c.address);
        EXPECT_EQ(ConnectTexts::engineCaption(c.status, settings), c.caption);
    }
}

TEST(ConnectTextsTest, AddressesWithoutUserInformationAreShownAsStored) {
    for (const QString& address :
         {QStringLiteral("http://localhost:11434/v1/"), QStringLiteral("localhost:1234"),
          QStringLiteral("not an address"), QString()}) {
        EXPECT_EQ(ConnectTexts::shownAddress(address), address);
    }
}

TEST(ConnectTextsTest, TheSystemAudioCaptionPointsToTheSoundSettingsAfterAFailedCheck) {
    EXPECT_EQ(ConnectTexts::systemAudioCaption(PermissionState::denied),
              "No audio was heard. Check the output device in the system's sound settings, then test again.");
    for (const auto state :
         {PermissionState::granted, PermissionState::unknown, PermissionState::notDetermined})
        EXPECT_EQ(ConnectTexts::systemAudioCaption(state), "Captures the other participants' audio");
}

TEST(ConnectFooterTest, StartNeedsACaptureAndPractiseAReadyEngine) {
    const std::optional<EngineAvailability> checking;
    const std::optional<EngineAvailability> ready = EngineAvailability::ready();
    const std::optional<EngineAvailability> unavailable =
        EngineAvailability::unavailable(QStringLiteral("No."));
    const QString startHelp = QStringLiteral("Start transcribing");
    const QString captureHelp = QStringLiteral("Turn on the microphone or system audio to start.");
    struct Case {
        bool microphone;
        bool systemAudio;
        bool starting;
        std::optional<EngineAvailability> engine;
        ConnectFooter footer;
    };
    const Case cases[] = {
        {true, true, false, ready, {true, startHelp, true}},
        {true, false, false, ready, {true, startHelp, true}},
        {false, true, false, ready, {true, startHelp, true}},
        {false, false, false, ready, {false, captureHelp, true}},
        {true, true, false, checking, {true, startHelp, false}},
        {true, true, false, unavailable, {true, startHelp, false}},
        {true, true, true, ready, {false, startHelp, false}},
        {false, false, true, unavailable, {false, captureHelp, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.microphone << c.systemAudio << c.starting << c.engine.has_value());
        EXPECT_EQ(ConnectFooter::of(c.microphone, c.systemAudio, c.starting, c.engine), c.footer);
    }
}

} // namespace
