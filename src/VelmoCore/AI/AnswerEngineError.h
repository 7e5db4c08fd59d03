#pragma once

#include "Net/HttpError.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace velmo::core {

// The one error an answer engine reports. `description()` is the sentence shown to the user.
class AnswerEngineError {
public:
    enum class Kind {
        // The engine or its model cannot serve the request now (text: the reason).
        unavailable,
        // The model declined the request (text: the reason).
        refused,
        // The server answered with a status outside the success range (status and body).
        http,
        // The configured server address cannot be used (text: the address as configured).
        invalidEndpoint,
        // The server could not be reached or the connection failed (text: the transport's own words).
        network,
        contextTooLarge,
        emptyResponse,
        // The connection closed cleanly before the server said the answer was complete.
        cutOff,
    };

    static AnswerEngineError unavailable(QString reason);
    static AnswerEngineError refused(QString reason);
    static AnswerEngineError http(int status, QString body);
    static AnswerEngineError invalidEndpoint(QString address);
    static AnswerEngineError network(QString description);
    // How every transport failure of an HTTP exchange reaches the user: in the transport's words.
    static AnswerEngineError network(const HttpError& error);
    static AnswerEngineError contextTooLarge();
    static AnswerEngineError emptyResponse();
    static AnswerEngineError cutOff();

    Kind kind() const { return kind_; }
    // The payload text: the reason, the address, the transport's description or the HTTP body.
    const QString& text() const { return text_; }
    // The HTTP status of an `http` error; 0 otherwise.
    int status() const { return status_; }

    QString description() const;

    // The message of the cloud relay's error object {"error": {"code": "...", "message": "..."}}:
    // only when "code" is text and "message" is non-empty text.
    static std::optional<QString> relayMessage(const QByteArray& bytes);
    // The message of the error bodies that the common model servers send: {"error": {"message":
    // "..."}} whatever else the object holds, {"error": "..."} and {"object": "error", "message":
    // "..."}; only when the message is non-empty text.
    static std::optional<QString> serverMessage(const QByteArray& bytes);
    // Whether such a body says that the request does not fit the model's context.
    static bool reportsContextOverflow(const QByteArray& bytes);

    bool operator==(const AnswerEngineError&) const = default;

private:
    AnswerEngineError(Kind kind, QString text, int status = 0);

    Kind kind_;
    QString text_;
    int status_;
};

} // namespace velmo::core
