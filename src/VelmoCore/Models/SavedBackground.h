#pragma once

#include "Models/JsonDecodeError.h"
#include "Runtime/Expected.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace velmo::core {

// A named background text kept for reuse in new sessions.
struct SavedBackground {
    QString id;
    QString name;
    QString text;
    double updatedAt = 0;

    bool operator==(const SavedBackground&) const = default;
};

nlohmann::json toJson(const SavedBackground& background);
Expected<SavedBackground, JsonDecodeError> savedBackgroundFromJson(const nlohmann::json& json);

} // namespace velmo::core
