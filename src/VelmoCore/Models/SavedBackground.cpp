/*
 * Converts a saved background to and from a JSON object with four required keys. The key texts in
 * both functions must match for a saved record to be read back.
 */
#include "Models/SavedBackground.h"

#include "Models/JsonFields.h"

#include <nlohmann/json.hpp>

namespace velmo::core {

nlohmann::json toJson(const SavedBackground& background) {
    return nlohmann::json::object({
        {"id", background.id.toStdString()},
        {"name", background.name.toStdString()},
        {"text", background.text.toStdString()},
        {"updatedAt", background.updatedAt},
    });
}

Expected<SavedBackground, JsonDecodeError> savedBackgroundFromJson(const nlohmann::json& json) {
    JsonFields fields(json);
    SavedBackground background{
        .id = fields.string("id"),
        .name = fields.string("name"),
        .text = fields.string("text"),
        .updatedAt = fields.number("updatedAt"),
    };
    // If a read failed, this returns the error and the partly filled record is dropped.
    return fields.result(std::move(background));
}

} // namespace velmo::core
