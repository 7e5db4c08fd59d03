/*
 * Builds common server replies, leaving the fields it does not set at their defaults.
 */
#include "support/ScriptedReply.h"

namespace velmo::test {

ScriptedReply ScriptedReply::text(int status, QByteArray body, QByteArray contentType) {
    ScriptedReply reply;
    reply.status = status;
    reply.headers.emplace_back("Content-Type", std::move(contentType));
    reply.body = std::move(body);
    return reply;
}

ScriptedReply ScriptedReply::json(int status, QByteArray body) {
    return text(status, std::move(body), "application/json");
}

// The status stays 200. An empty list means an ordinary reply with an empty body.
ScriptedReply ScriptedReply::eventStream(std::vector<Chunk> chunks) {
    ScriptedReply reply;
    reply.headers.emplace_back("Content-Type", "text/event-stream");
    reply.headers.emplace_back("Cache-Control", "no-cache");
    reply.chunks = std::move(chunks);
    return reply;
}

ScriptedReply ScriptedReply::rawBytes(QByteArray bytes) {
    ScriptedReply reply;
    // Setting it even to empty bytes counts as raw: the connection closes without a reply.
    reply.raw = std::move(bytes);
    return reply;
}

} // namespace velmo::test
