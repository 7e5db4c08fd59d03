#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

class QJsonObject;

namespace velmo::core {

// Reads a streamed chat-completions reply line by line: the answer text it carries, errors
// reported by the provider, and the end marker. An event is nearly always one "data:" line with a
// whole JSON object, read at once; an event spread over several "data:" lines is read when the
// blank line that ends it arrives. Some local servers send errors on an "error:" line instead.
// A character whose two UTF-16 halves came in consecutive events is put together again; a half
// left alone becomes U+FFFD. Anything unusable yields nothing.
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
    std::vector<Event> consume(QByteArrayView line);
    // A reply sent whole as one JSON object instead of as a stream.
    std::vector<Event> consumeDocument(QByteArrayView json);
    // The body ended: reads an event still waiting for its blank line and lets go of a held half.
    std::vector<Event> finish();
    // Some choice read so far carried a finish reason ("stop", "length", ...): the server ended the
    // answer itself, even when no "[DONE]" follows.
    bool sawFinishReason() const { return sawFinishReason_; }

private:
    void dispatchGathered(std::vector<Event>& events);
    void read(const QJsonObject& object, std::vector<Event>& events);
    void addText(const QString& text, std::vector<Event>& events);
    void releaseHalf(std::vector<Event>& events);

    // The "data:" lines of an event whose first line was no whole object, joined by line feeds.
    QByteArray gathered_;
    bool gathering_ = false;
    // A high surrogate that ended the last text, waiting for its low half.
    char16_t heldHalf_ = 0;
    bool sawFinishReason_ = false;
};

} // namespace velmo::core
