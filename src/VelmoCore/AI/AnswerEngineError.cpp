/*
 * Turns engine failures into one error value, and that value into the sentence for the user. The
 * factories fix the kind and its payload, and description() words them. For an HTTP error it
 * searches the body for a message, from the strictest reading to the raw text. serverMessage() and
 * reportsContextOverflow() share the parsing helpers, and a body that is not JSON gives them no
 * message rather than an exception.
 */
#include "AI/AnswerEngineError.h"

#include "Net/HTMLErrorPage.h"
#include "Text/TextRules.h"

#include <nlohmann/json.hpp>

namespace velmo::core {

namespace {

using nlohmann::json;

// Limit on the body text that description() shows; a message from relayMessage() is returned
// uncut.
constexpr qsizetype httpBodyExcerptCharacters = 300;

std::optional<QString> nonEmptyText(const json& value) {
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(value.get_ref<const std::string&>());
}

// The object that describes the error: the "error" object, or the body itself when it says it is
// an error.
const json* errorObject(const json& body) {
    // The result points into `body`, so the caller must keep that value alive while using it.
    if (!body.is_object()) {
        return nullptr;
    }
    if (const auto error = body.find("error"); error != body.end() && error->is_object()) {
        return &*error;
    }
    if (const auto object = body.find("object"); object != body.end() && *object == "error") {
        return &body;
    }
    return nullptr;
}

std::optional<QString> messageOf(const json& body) {
    // An error object without a usable "message" ends the search; the plain-text form of "error"
    // is tried only when there is no such object.
    if (const json* error = errorObject(body)) {
        const auto message = error->find("message");
        return message == error->end() ? std::nullopt : nonEmptyText(*message);
    }
    // find() gives end() on anything but an object.
    const auto error = body.find("error");
    return error == body.end() ? std::nullopt : nonEmptyText(*error);
}

json parsed(const QByteArray& bytes) {
    // With exceptions off, invalid JSON gives a discarded value, in which find() finds nothing.
    return json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

} // namespace

AnswerEngineError::AnswerEngineError(Kind kind, QString text, int status)
    : kind_(kind), text_(std::move(text)), status_(status) {}

AnswerEngineError AnswerEngineError::unavailable(QString reason) {
    return AnswerEngineError(Kind::unavailable, std::move(reason));
}

AnswerEngineError AnswerEngineError::refused(QString reason) {
    return AnswerEngineError(Kind::refused, std::move(reason));
}

AnswerEngineError AnswerEngineError::http(int status, QString body) {
    return AnswerEngineError(Kind::http, std::move(body), status);
}

AnswerEngineError AnswerEngineError::invalidEndpoint(QString address) {
    return AnswerEngineError(Kind::invalidEndpoint, std::move(address));
}

AnswerEngineError AnswerEngineError::network(QString description) {
    return AnswerEngineError(Kind::network, std::move(description));
}

AnswerEngineError AnswerEngineError::network(const HttpError& error) {
    return network(error.description());
}

AnswerEngineError AnswerEngineError::contextTooLarge() {
    return AnswerEngineError(Kind::contextTooLarge, QString());
}

AnswerEngineError AnswerEngineError::emptyResponse() {
    return AnswerEngineError(Kind::emptyResponse, QString());
}

AnswerEngineError AnswerEngineError::cutOff() {
    return AnswerEngineError(Kind::cutOff, QString());
}

QString AnswerEngineError::description() const {
    switch (kind_) {
    case Kind::unavailable:
    case Kind::refused:
        return text_;
    case Kind::http: {
        const QByteArray bytes = text_.toUtf8();
        // A relay message is shown as it stands, without the status.
        if (auto message = relayMessage(bytes)) {
            return *message;
        }
        // The first source that exists wins: the server's message, the reason from an HTML page,
        // the raw body. With status 404, {"error": "no such model"} becomes "The model server
        // returned HTTP 404: no such model", since relayMessage() wants an object under "error".
        const QString body =
            text::trimmed(serverMessage(bytes).value_or(HTMLErrorPage::reason(text_).value_or(text_)));
        const QString head = QStringLiteral("The model server returned HTTP ") + QString::number(status_);
        if (body.isEmpty()) {
            return head + QStringLiteral(".");
        }
        return head + QStringLiteral(": ") + text::graphemePrefix(body, httpBodyExcerptCharacters);
    }
    case Kind::invalidEndpoint:
        return QStringLiteral("\"") + text_ + QStringLiteral("\" is not a valid server address.");
    case Kind::network:
        return QStringLiteral("Could not reach the model server: ") + text_;
    case Kind::contextTooLarge:
        return QStringLiteral("The conversation is too long for the selected model. Clear the transcript or "
                              "shorten the background material.");
    case Kind::emptyResponse:
        return QStringLiteral("The model returned an empty answer.");
    case Kind::cutOff:
        return QStringLiteral("The answer was cut off: the model server closed the connection before it "
                              "finished.");
    }
    // Only a kind without a case above gets here.
    return text_;
}

std::optional<QString> AnswerEngineError::relayMessage(const QByteArray& bytes) {
    const auto json = parsed(bytes);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    const auto error = json.find("error");
    if (error == json.end() || !error->is_object()) {
        return std::nullopt;
    }
    const auto code = error->find("code");
    const auto message = error->find("message");
    // A numeric code, as in {"error": {"code": 400, "message": "bad"}}, is turned down here;
    // serverMessage() still takes such a body.
    if (code == error->end() || !code->is_string() || message == error->end() || !message->is_string()) {
        return std::nullopt;
    }
    const auto& text = message->get_ref<const std::string&>();
    if (text.empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(text);
}

std::optional<QString> AnswerEngineError::serverMessage(const QByteArray& bytes) {
    return messageOf(parsed(bytes));
}

bool AnswerEngineError::reportsContextOverflow(const QByteArray& bytes) {
    const json body = parsed(bytes);
    if (const json* error = errorObject(body)) {
        const auto type = error->find("type");
        const auto code = error->find("code");
        // A type or code that is not text compares unequal, so it needs no check of its own.
        if ((type != error->end() && *type == "exceed_context_size_error") ||
            (code != error->end() && *code == "context_length_exceeded")) {
            return true;
        }
    }
    // Without a telling type or code the wording decides: "Maximum Context Length is 4096" is
    // lowercased and then matches "context length".
    const auto message = messageOf(body);
    if (!message) {
        return false;
    }
    const QString lowered = text::lowercased(*message);
    return lowered.contains(QStringLiteral("context length")) ||
           lowered.contains(QStringLiteral("context size")) ||
           lowered.contains(QStringLiteral("context window"));
}

} // namespace velmo::core
