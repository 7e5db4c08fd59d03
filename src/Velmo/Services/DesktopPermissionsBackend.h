#pragma once

#include "Audio/Platform/PulseContext.h"
#include "Runtime/Scheduler.h"
#include "Services/PermissionsBackend.h"
#include "Services/PulseSoundPlayer.h"
#include "Services/SoundSettingsOpener.h"

namespace velmo::app {

// Permissions on a Linux desktop: the sound server's sources and default output, the bundled
// check sound, and the installed sound settings program. The context and the scheduler outlive
// the backend and every tap it makes.
class DesktopPermissionsBackend final : public PermissionsBackend {
public:
    DesktopPermissionsBackend(core::PulseContext& context, core::Scheduler& scheduler,
                              const QString& checkSoundPath,
                              SoundSettingsOpener settings = SoundSettingsOpener());

    // The bundled check sound among the application's resources.
    static QString defaultCheckSoundPath();

    std::optional<bool> hasMicrophone() override;
    std::unique_ptr<core::AudioCapturing> makeSystemAudioTap() override;
    void playCheckSound() override;
    std::optional<QString> openSoundSettings() override;

private:
    core::PulseContext& context_;
    core::Scheduler& scheduler_;
    PulseSoundPlayer player_;
    SoundSettingsOpener settings_;
};

} // namespace velmo::app
