/*
 * Builds the errors of the speech clients and words them for the user. fromReply passes 200-299
 * and turns other statuses into an http error with a shortened body; description() later works
 * from that excerpt, not from the full reply.
 */
#include "Net/CloudSpeechError.h"

#include "Net/HTMLErrorPage.h"
#include "Text/TextRules.h"

namespace velmo::core {

CloudSpeechError CloudSpeechError::http(int status, QString body) {
    return {Kind::http, status, std::move(body), {}};
}

CloudSpeechError CloudSpeechError::httpReply(int status, const QByteArray& replyBody) {
    return http(status, QString::fromUtf8(replyBody.left(bodyExcerptBytes)));
}

std::optional<CloudSpeechError> CloudSpeechError::fromReply(const HttpResponse& reply) {
    if (reply.head.status >= 200 && reply.head.status <= 299) {
        return std::nullopt;
    }
    return httpReply(reply.head.status, reply.body);
}

CloudSpeechError CloudSpeechError::network(QString message) {
    return {Kind::network, 0, {}, std::move(message)};
}

CloudSpeechError CloudSpeechError::missingKey() {
    return {Kind::missingKey, 0, {}, {}};
}

CloudSpeechError CloudSpeechError::invalidResponse() {
    return {Kind::invalidResponse, 0, {}, {}};
}

QString CloudSpeechError::description() const {
    switch (kind) {
    case Kind::http: {
        // A web page gives its title or heading; other bodies are used as they are. A page without
        // a reason gives empty text rather than nothing, so value_or does not fall back to the
        // page source and only the status is shown.
        const QString trimmedBody = text::trimmed(HTMLErrorPage::reason(body).value_or(body));
        if (trimmedBody.isEmpty()) {
            return QStringLiteral("The speech service returned HTTP %1.").arg(status);
        }
        // The number is filled in before the body is added, so a %1 inside the body is left alone.
        return QStringLiteral("The speech service returned HTTP %1: ").arg(status) +
               text::graphemePrefix(trimmedBody, 200);
    }
    case Kind::network:
        return QStringLiteral("Could not reach the speech service: ") + message;
    case Kind::missingKey:
        return QStringLiteral("There is no OpenRouter key on this computer.");
    case Kind::invalidResponse:
        return QStringLiteral("The speech service returned something unexpected.");
    }
    return {};
}

} // namespace velmo::core
