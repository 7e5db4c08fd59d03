/*
 * Prepares what a cloud speech call needs: the authorised JSON request and the pool to send it
 * through.
 */
#include "Net/CloudSpeechRequest.h"

#include "Net/ConnectionPool.h"
#include "Text/TextRules.h"

#include <QUrl>

namespace velmo::core::CloudSpeechRequest {

Expected<HttpRequest, CloudSpeechError> make(const QString& apiKey, const QString& baseURL,
                                             const QString& path, double timeout,
                                             const QMap<QString, QString>& headers, const QByteArray& body) {
    const QString key = text::trimmed(apiKey);
    if (key.isEmpty()) {
        return Unexpected{CloudSpeechError::missingKey()};
    }
    QString base = text::trimmed(baseURL);
    // The join below adds its own slash: a base path of /v1// and the path audio give /v1/audio. A
    // base made only of slashes becomes empty and is refused.
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    QUrl url(base, QUrl::StrictMode);
    if (base.isEmpty() || !url.isValid()) {
        return Unexpected{CloudSpeechError::invalidResponse()};
    }
    // The existing path is read fully encoded so that an escape in it, such as %2F, is not decoded
    // on the way.
    url.setPath(url.path(QUrl::FullyEncoded) + QLatin1Char('/') + path, QUrl::TolerantMode);

    HttpRequest request;
    request.url = url;
    request.method = "POST";
    request.timeout = timeout;
    request.body = body;
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Authorization", "Bearer " + key.toUtf8());
    for (auto field = headers.cbegin(); field != headers.cend(); ++field) {
        request.setHeader(field.key().toUtf8(), field.value().toUtf8());
    }
    return request;
}

std::shared_ptr<ConnectionPool> poolFor(std::shared_ptr<HttpSession> session) {
    if (session) {
        return std::make_shared<ConnectionPool>(std::move(session));
    }
    // Callers do not own the shared pool, so the deleter does nothing; a normal one would destroy
    // it with the last pointer.
    return std::shared_ptr<ConnectionPool>(&ConnectionPool::shared(), [](ConnectionPool*) {});
}

} // namespace velmo::core::CloudSpeechRequest
