#pragma once

#include <QByteArrayView>
#include <QString>
#include <vector>

namespace velmo::core {

// Reads one line of a streamed chat-completions reply: the answer text it carries, an error
// reported by the provider, or the end marker. Each "data:" line must hold one whole JSON object;
// every line is judged alone and anything unusable yields nothing.
class ServerSentEventParser {
public:
    struct Event {
        enum class Kind { delta, failure, done };

        Kind kind = Kind::done;
        QString text;

        static Event delta(QString text) { return {Kind::delta, std::move(text)}; }
        static Event failure(QString text) { return {Kind::failure, std::move(text)}; }
        static Event done() { return {Kind::done, {}}; }

        bool operator==(const Event&) const = default;
    };

    // `line` is UTF-8 without its line break.
    std::vector<Event> consume(QByteArrayView line) const;
};

} // namespace velmo::core
