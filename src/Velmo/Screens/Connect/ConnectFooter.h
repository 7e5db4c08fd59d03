#pragma once

#include <AI/EngineAvailability.h>
#include <QString>
#include <optional>

namespace velmo::app {

// Which of the connect step's start buttons can be pressed, and the Start button's help.
struct ConnectFooter {
    bool startEnabled = false;
    QString startHelp;
    bool practiseEnabled = false;

    static ConnectFooter of(bool captureMicrophone, bool captureSystemAudio, bool isStarting,
                            const std::optional<core::EngineAvailability>& engineStatus);

    bool operator==(const ConnectFooter&) const = default;
};

} // namespace velmo::app
