#include "AI/AnswerEngineError.h"

#include "Text/TextRules.h"

#include <nlohmann/json.hpp>

namespace velmo::core {

namespace {

constexpr qsizetype httpBodyExcerptCharacters = 300;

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

QString AnswerEngineError::description() const {
    switch (kind_) {
    case Kind::unavailable:
    case Kind::refused:
        return text_;
    case Kind::http: {
        if (auto message = relayMessage(text_.toUtf8())) {
            return *message;
        }
        const QString body = text::trimmed(text_);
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
    }
    return text_;
}

std::optional<QString> AnswerEngineError::relayMessage(const QByteArray& bytes) {
    const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    const auto error = json.find("error");
    if (error == json.end() || !error->is_object()) {
        return std::nullopt;
    }
    const auto code = error->find("code");
    const auto message = error->find("message");
    if (code == error->end() || !code->is_string() || message == error->end() || !message->is_string()) {
        return std::nullopt;
    }
    const auto& text = message->get_ref<const std::string&>();
    if (text.empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(text);
}

} // namespace velmo::core
