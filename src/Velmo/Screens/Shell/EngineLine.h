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
    // build now; `serverInUse` names the model server's model and address, for the server engine.
    static EngineLine of(const std::optional<core::EngineAvailability>& status, core::EngineChoice engine,
                         const QString& engineName, const QString& serverInUse);
};

} // namespace velmo::app
