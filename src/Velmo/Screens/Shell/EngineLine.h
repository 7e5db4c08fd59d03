#pragma once

#include "Components/Color.h"

#include <AI/EngineAvailability.h>
#include <QString>
#include <Settings/EngineChoice.h>
#include <optional>

namespace velmo::app {

// What the sidebar's engine line says about the chosen engine: its dot, its text and its tooltip.
struct EngineLine {
    Color dot;
    QString text;
    QString help;

    // `status` absent: the check has not finished. `engineName` names the engine the preferences
    // build now.
    static EngineLine of(const std::optional<core::EngineAvailability>& status, core::EngineChoice engine,
                         const QString& engineName);
};

} // namespace velmo::app
