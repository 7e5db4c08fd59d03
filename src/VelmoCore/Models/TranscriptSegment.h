/*
 * Holds a piece of one side's recognised text with its session and time span, and declares its
 * JSON conversions.
 */
#pragma once

#include "Models/JsonDecodeError.h"
#include "Models/Speaker.h"
#include "Runtime/Expected.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace velmo::core {

// One finished piece of recognised speech of one side.
struct TranscriptSegment {
    QString id;
    QString sessionID;
    Speaker speaker{};
    QString text;
    double startedAt = 0;
    double endedAt = 0;

    // Compares every field, so two segments with the same text but different ids are unequal.
    bool operator==(const TranscriptSegment&) const = default;
};

nlohmann::json toJson(const TranscriptSegment& segment);
Expected<TranscriptSegment, JsonDecodeError> transcriptSegmentFromJson(const nlohmann::json& json);

} // namespace velmo::core
