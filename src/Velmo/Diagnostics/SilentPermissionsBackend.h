#pragma once

#include "Services/PermissionsBackend.h"

namespace velmo::app {

// A desktop without a sound server, for the snapshots: every permission stays as it starts and
// nothing is played or opened.
class SilentPermissionsBackend final : public PermissionsBackend {
public:
    std::optional<bool> hasMicrophone() override { return std::nullopt; }
    std::unique_ptr<core::AudioCapturing> makeSystemAudioTap() override { return nullptr; }
    void playCheckSound() override {}
    std::optional<QString> openSoundSettings() override { return std::nullopt; }
};

} // namespace velmo::app
