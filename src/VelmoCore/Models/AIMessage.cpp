/*
 * Converts an AI message to JSON and back. Both directions spell out the same keys, so a key
 * changed in one has to be changed in the other.
 */
#include "Models/AIMessage.h"

#include "Models/JsonFields.h"

#include <nlohmann/json.hpp>

namespace velmo::core {

nlohmann::json toJson(const AIMessage& message) {
    // Kind and status are written as text from name(), not as enumerator numbers.
    auto json = nlohmann::json::object({
        {"id", message.id.toStdString()},
        {"sessionID", message.sessionID.toStdString()},
        {"kind", name(message.kind).toStdString()},
        {"question", message.question.toStdString()},
        {"content", message.content.toStdString()},
        {"status", name(message.status).toStdString()},
        {"engineName", message.engineName.toStdString()},
        {"createdAt", message.createdAt},
    });
    // Without an error the key is left out rather than written as null.
    if (message.errorText) {
        json["errorText"] = message.errorText->toStdString();
    }
    return json;
}

Expected<AIMessage, JsonDecodeError> aiMessageFromJson(const nlohmann::json& json) {
    // One reader serves all the fields, and its result() at the end yields either the message or a
    // decode error.
    JsonFields fields(json);
    AIMessage message{
        .id = fields.string("id"),
        .sessionID = fields.string("sessionID"),
        .kind = fields.enumeration<AIMessageKind>("kind"),
        .question = fields.string("question"),
        .content = fields.string("content"),
        .status = fields.enumeration<AIMessageStatus>("status"),
        .engineName = fields.string("engineName"),
        .errorText = fields.optionalString("errorText"),
        .createdAt = fields.number("createdAt"),
    };
    return fields.result(std::move(message));
}

} // namespace velmo::core
