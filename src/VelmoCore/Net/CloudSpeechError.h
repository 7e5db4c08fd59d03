#pragma once

#include "Net/HttpResponse.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace velmo::core {

// The error of the cloud transcription and speech clients; `description()` is what the user sees.
struct CloudSpeechError {
    enum class Kind {
        http,            // a reply outside 200-299: `status` and `body`
        network,         // the request could not be completed: `message`
        missingKey,      // the key or access token is blank
        invalidResponse, // not HTTP, not the expected content, or an unusable base address
    };

    Kind kind = Kind::invalidResponse;
    int status = 0;
    QString body;
    QString message;

    static constexpr qsizetype bodyExcerptBytes = 600;

    static CloudSpeechError http(int status, QString body);
    // Keeps the first 600 bytes of a reply body, decoded as UTF-8 with invalid sequences replaced.
    static CloudSpeechError httpReply(int status, const QByteArray& replyBody);
    // The `httpReply` error of a reply whose status is outside 200-299; nothing for a success.
    static std::optional<CloudSpeechError> fromReply(const HttpResponse& reply);
    static CloudSpeechError network(QString message);
    static CloudSpeechError missingKey();
    static CloudSpeechError invalidResponse();

    QString description() const;

    bool operator==(const CloudSpeechError&) const = default;
};

} // namespace velmo::core
