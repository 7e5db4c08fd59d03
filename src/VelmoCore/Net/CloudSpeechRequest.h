#pragma once

#include "Net/CloudSpeechError.h"
#include "Net/HttpRequest.h"
#include "Runtime/Expected.h"

#include <QMap>
#include <QString>
#include <memory>

namespace velmo::core {
class ConnectionPool;
class HttpSession;
} // namespace velmo::core

namespace velmo::core::CloudSpeechRequest {

// A JSON POST for the cloud transcription and speech services: the base address trimmed and
// stripped of every trailing "/", then `path` joined to it; "Content-Type", the bearer key
// (trimmed), then every extra header, which replaces a field of the same name. A blank key gives
// `missingKey` and an address that does not parse `invalidResponse`.
Expected<HttpRequest, CloudSpeechError> make(const QString& apiKey, const QString& baseURL,
                                             const QString& path, double timeout,
                                             const QMap<QString, QString>& headers, const QByteArray& body);

// A pool of its own around `session`, or the shared pool when there is none.
std::shared_ptr<ConnectionPool> poolFor(std::shared_ptr<HttpSession> session);

} // namespace velmo::core::CloudSpeechRequest
