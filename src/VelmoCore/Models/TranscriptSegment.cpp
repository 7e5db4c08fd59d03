/*
 * Converts a transcript segment to a JSON object and back. Both directions use the same six keys,
 * so a key renamed in one must be renamed in the other.
 */
#include "Models/TranscriptSegment.h"

#include "Models/JsonFields.h"

#include <nlohmann/json.hpp>

namespace velmo::core {

nlohmann::json toJson(const TranscriptSegment& segment) {
    return nlohmann::json::object({
        {"id", segment.id.toStdString()},
        {"sessionID", segment.sessionID.toStdString()},
        {"speaker", name(segment.speaker).toStdString()},
        {"text", segment.text.toStdString()},
        {"startedAt", segment.startedAt},
        {"endedAt", segment.endedAt},
    });
}

Expected<TranscriptSegment, JsonDecodeError> transcriptSegmentFromJson(const nlohmann::json& json) {
    JsonFields fields(json);
    TranscriptSegment segment{
        .id = fields.string("id"),
        .sessionID = fields.string("sessionID"),
        .speaker = fields.enumeration<Speaker>("speaker"),
        .text = fields.string("text"),
        .startedAt = fields.number("startedAt"),
        .endedAt = fields.number("endedAt"),
    };
    // No single read is checked above; the Expected returned here carries either the segment or a
    // decode error.
    return fields.result(std::move(segment));
}

} // namespace velmo::core
