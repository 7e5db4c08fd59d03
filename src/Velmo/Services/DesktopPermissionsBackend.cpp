/*
 * Answers permission questions from the sound server and passes the other requests on to the
 * player and the settings opener. The microphone check, the system audio capture and the check
 * sound share the one sound server context given at construction.
 */
#include "Services/DesktopPermissionsBackend.h"

#include "Audio/Platform/SoundServerSnapshot.h"
#include "Live/SystemAudioCapturing.h"
#include "Settings/AppConfig.h"

#include <algorithm>

namespace velmo::app {

DesktopPermissionsBackend::DesktopPermissionsBackend(core::PulseContext& context, core::Scheduler& scheduler,
                                                     const QString& checkSoundPath,
                                                     SoundSettingsOpener settings)
    : context_(context), scheduler_(scheduler), player_(context, checkSoundPath),
      settings_(std::move(settings)) {}

QString DesktopPermissionsBackend::defaultCheckSoundPath() {
    return core::AppConfig::defaultResourceDirectory() + QStringLiteral("/sounds/system-audio-check.wav");
}

std::optional<bool> DesktopPermissionsBackend::hasMicrophone() {
    const auto snapshot = core::SoundServerSnapshot::read(context_);
    // Without a snapshot nothing is known about the sources, which must stay distinct from
    // `false`, no microphone.
    if (!snapshot) {
        return std::nullopt;
    }
    // A monitor source records what an output plays, so a machine with only monitors has no
    // microphone.
    return std::any_of(snapshot->sources.begin(), snapshot->sources.end(),
                       [](const auto& source) { return !source.isMonitor; });
}

std::unique_ptr<core::AudioCapturing> DesktopPermissionsBackend::makeSystemAudioTap() {
    return std::make_unique<core::SystemAudioCapturing>(context_, scheduler_, false);
}

void DesktopPermissionsBackend::playCheckSound() {
    player_.play();
}

std::optional<QString> DesktopPermissionsBackend::openSoundSettings() {
    return settings_.open();
}

} // namespace velmo::app
