#pragma once

#include "AI/PromptBuilder.h"
#include "Models/AIMessage.h"

#include <QByteArray>
#include <optional>

namespace velmo::core {

// What one answer of a live session is asked for.
struct GenerationRequest {
    AIMessageKind kind = AIMessageKind::answer;
    PromptBuilder::Mode mode = PromptBuilder::AnswerLatest{};
    // The JPEG that goes with the request.
    std::optional<QByteArray> image = std::nullopt;
    // Started by the automatic answers, not by the user.
    bool automatic = false;
    // Shown only once the reply proves to be an answer rather than the no-question marker.
    bool confirmFirst = false;
    // The end time of the other side's remarks that the answer covers.
    std::optional<double> covers = std::nullopt;
};

} // namespace velmo::core
