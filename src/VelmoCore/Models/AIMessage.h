#pragma once

#include "Models/AIMessageKind.h"
#include "Models/AIMessageStatus.h"
#include "Models/JsonDecodeError.h"
#include "Runtime/Expected.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace velmo::core {

// One output of an answer engine that the user was shown. `question` is what it responds to; for a
// summary, a short heading. `content` is Markdown.
struct AIMessage {
    QString id;
    QString sessionID;
    AIMessageKind kind{};
    QString question;
    QString content;
    AIMessageStatus status{};
    QString engineName;
    std::optional<QString> errorText = std::nullopt;
    double createdAt = 0;

    bool operator==(const AIMessage&) const = default;
};

nlohmann::json toJson(const AIMessage& message);
Expected<AIMessage, JsonDecodeError> aiMessageFromJson(const nlohmann::json& json);

} // namespace velmo::core
