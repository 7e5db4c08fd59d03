#pragma once

#include "Services/PermissionsBackend.h"

#include <memory>
#include <nlohmann/json.hpp>

namespace velmo::app {

// The self-test's system-audio check: the check sound of the permissions played three times on
// the default output while a tap on its monitor counts the buffers and keeps the loudest level.
// An idle output's monitor can stay silent for a second or two after it opens, so the sounds
// start once the tap has delivered its first buffer (or after the permissions' data limit).
class SystemAudioSelfCheck {
public:
    static inline const QString heardNote = QStringLiteral("audio captured");
    static inline const QString silenceNote =
        QStringLiteral("the tap ran but heard only silence (permission not granted, or nothing audible)");

    SystemAudioSelfCheck(std::unique_ptr<PermissionsBackend> backend, float silenceLevel);

    nlohmann::json run();

private:
    std::unique_ptr<PermissionsBackend> backend_;
    const float silenceLevel_;
};

} // namespace velmo::app
