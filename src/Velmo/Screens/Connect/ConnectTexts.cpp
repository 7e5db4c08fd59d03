/*
 * Builds the connect step's captions from permission states, the engine's status and the settings,
 * without keeping any state. engineCaption() puts a reported problem before the description of the
 * chosen engine, and leaves the wording for a model server to serverInUse(). That in turn passes
 * the stored address through shownAddress(), which strips a user name and password from a valid
 * one.
 */
#include "Screens/Connect/ConnectTexts.h"

#include "Settings/AppSettings.h"

#include <QUrl>

namespace velmo::app::ConnectTexts {

QString subtitle(PermissionState microphone, PermissionState systemAudio) {
    if (microphone == PermissionState::granted && systemAudio == PermissionState::granted)
        return QStringLiteral("You're all set. Start to begin transcribing.");
    return QStringLiteral("Set up your audio and permissions, then start transcribing.");
}

QString systemAudioCaption(PermissionState systemAudio) {
    if (systemAudio == PermissionState::denied)
        return QStringLiteral(
            "No audio was heard. Check the output device in the system's sound settings, then test again.");
    return QStringLiteral("Captures the other participants' audio");
}

QString engineCaption(const std::optional<core::EngineAvailability>& status,
                      const core::AppSettings& settings) {
    const bool server = settings.engine() == core::EngineChoice::server;
    // A missing status is not a failure: while it is absent the caption describes the chosen
    // engine, as it does when the engine is ready.
    if (status && !status->isReady())
        return server ? status->reason() + QLatin1Char('\n') + serverInUse(settings) : status->reason();
    switch (settings.engine()) {
    case core::EngineChoice::onDevice:
        return QStringLiteral("On-device model on this computer. Nothing leaves the device.");
    case core::EngineChoice::server:
        return serverInUse(settings);
    // Leaves the switch for the return below, which gives the function a value on every path.
    case core::EngineChoice::cloud:
        break;
    }
    return QStringLiteral("TalkZaffo AI in the cloud. The conversation is sent to it to write answers.");
}

QString serverInUse(const core::AppSettings& settings) {
    const QString model =
        settings.serverModel().isEmpty() ? QStringLiteral("No model selected") : settings.serverModel();
    const bool local = settings.serverConfiguration(QString()).isLocal();
    return model + QStringLiteral(" at ") + shownAddress(settings.serverBaseURL()) +
           (local ? QStringLiteral(" (this computer)") : QStringLiteral(" (remote)"));
}

QString shownAddress(const QString& address) {
    const QUrl url(address);
    // Without user info the address is returned exactly as stored, not as QUrl would write it.
    if (!url.isValid() || url.userInfo().isEmpty())
        return address;
    return url.toString(QUrl::RemoveUserInfo);
}

} // namespace velmo::app::ConnectTexts
