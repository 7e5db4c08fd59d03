#include "AI/ServerSentEventParser.h"

#include "Text/TextRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <optional>

using namespace Qt::StringLiterals;

namespace velmo::core {

namespace {

const QString providerError = u"The model provider reported an error."_s;
const QString invalidText = u"The model server sent text that is not valid UTF-8."_s;

// A payload that is no JSON only because its bytes are no UTF-8 is a fault of the server, not
// a line to skip: skipping it would end the answer as an empty one.
bool isInvalidUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    static_cast<void>(QString(decoder.decode(bytes)));
    return decoder.hasError();
}

bool isAsciiBlank(char c) {
    return c == ' ' || c == '\t';
}

// Trims tabs and every space separator. Lines are nearly always ASCII at their ends, so the bytes
// are trimmed directly and decoded only when a non-ASCII character sits at an end.
QByteArray trimmedHorizontal(QByteArrayView line) {
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isAsciiBlank(line[begin])) {
        ++begin;
    }
    while (end > begin && isAsciiBlank(line[end - 1])) {
        --end;
    }
    const QByteArrayView inner = line.sliced(begin, end - begin);
    if (!inner.isEmpty() && (static_cast<unsigned char>(inner.front()) >= 0x80 ||
                             static_cast<unsigned char>(inner.back()) >= 0x80)) {
        return text::trimmedHorizontal(QString::fromUtf8(inner)).toUtf8();
    }
    return inner.toByteArray();
}

// Qt's reader keeps a lone surrogate escape as that code unit, where a strict reader would reject
// the whole object: the halves of a character split across two events survive to be paired.
std::optional<QJsonObject> objectOf(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

// What an "error" member reports: an object's "message" (the default text without one) or a
// plain string. Other values report nothing.
std::optional<QString> reportedError(const QJsonObject& object) {
    const QJsonValue error = object.value("error"_L1);
    if (error.isString()) {
        return error.toString();
    }
    if (!error.isObject()) {
        return std::nullopt;
    }
    const QJsonValue message = error.toObject().value("message"_L1);
    return message.isString() ? message.toString() : providerError;
}

// The payload of an "error:" line: an object like a data line's, or the error itself with a
// "message".
QString errorLineMessage(const QByteArray& payload) {
    const auto object = objectOf(payload);
    if (!object) {
        return providerError;
    }
    if (auto reported = reportedError(*object)) {
        return *reported;
    }
    const QJsonValue message = object->value("message"_L1);
    return message.isString() ? message.toString() : providerError;
}

// The non-empty "content" string of member `name`, when it is an object that has one.
QString contentOf(const QJsonObject& choice, QLatin1StringView name) {
    const QJsonValue member = choice.value(name);
    if (!member.isObject()) {
        return {};
    }
    const QJsonValue content = member.toObject().value("content"_L1);
    return content.isString() ? content.toString() : QString();
}

// Every surrogate that is not part of a pair becomes U+FFFD.
void replaceLoneHalves(QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (text[i].isSurrogate()) {
            text[i] = QChar::ReplacementCharacter;
        }
    }
}

} // namespace

std::vector<ServerSentEventParser::Event> ServerSentEventParser::consume(QByteArrayView line) {
    std::vector<Event> events;
    const QByteArray trimmedLine = trimmedHorizontal(line);
    if (trimmedLine.isEmpty()) {
        dispatchGathered(events);
        return events;
    }
    const bool isData = trimmedLine.startsWith("data:");
    if (!isData && !trimmedLine.startsWith("error:")) {
        return events;
    }
    const QByteArray payload = trimmedHorizontal(QByteArrayView(trimmedLine).sliced(isData ? 5 : 6));
    if (!isData) {
        gathered_.clear();
        gathering_ = false;
        releaseHalf(events);
        events.push_back(Event::failure(errorLineMessage(payload)));
        return events;
    }
    if (payload == "[DONE]") {
        gathered_.clear();
        gathering_ = false;
        events.push_back(Event::done());
        return events;
    }
    // A line that holds a whole object is an event of its own, whatever came before it without a
    // blank line: servers that leave the blank lines out still have every line read at once.
    if (const auto object = objectOf(payload)) {
        gathered_.clear();
        gathering_ = false;
        read(*object, events);
        return events;
    }
    if (isInvalidUtf8(payload)) {
        gathered_.clear();
        gathering_ = false;
        releaseHalf(events);
        events.push_back(Event::failure(invalidText));
        return events;
    }
    if (gathering_) {
        gathered_ += '\n';
    }
    gathered_ += payload;
    gathering_ = true;
    return events;
}

std::vector<ServerSentEventParser::Event> ServerSentEventParser::consumeDocument(QByteArrayView json) {
    std::vector<Event> events;
    if (const auto object = objectOf(json.toByteArray())) {
        read(*object, events);
    } else if (isInvalidUtf8(json)) {
        events.push_back(Event::failure(invalidText));
    }
    return events;
}

std::vector<ServerSentEventParser::Event> ServerSentEventParser::finish() {
    std::vector<Event> events;
    dispatchGathered(events);
    releaseHalf(events);
    return events;
}

void ServerSentEventParser::dispatchGathered(std::vector<Event>& events) {
    if (!gathering_) {
        return;
    }
    const QByteArray payload = std::exchange(gathered_, {});
    gathering_ = false;
    if (const auto object = objectOf(payload)) {
        read(*object, events);
    }
}

void ServerSentEventParser::read(const QJsonObject& object, std::vector<Event>& events) {
    if (auto reported = reportedError(object)) {
        releaseHalf(events);
        events.push_back(Event::failure(std::move(*reported)));
        return;
    }
    const QJsonValue choices = object.value("choices"_L1);
    if (!choices.isArray()) {
        return;
    }
    const QJsonArray list = choices.toArray();
    for (const QJsonValue& choice : list) {
        if (!choice.isObject()) {
            return;
        }
    }
    for (const QJsonValue& choice : list) {
        const QJsonObject fields = choice.toObject();
        if (const QJsonValue reason = fields.value("finish_reason"_L1);
            reason.isString() && !reason.toString().isEmpty()) {
            sawFinishReason_ = true;
        }
        QString text = contentOf(fields, "delta"_L1);
        if (text.isEmpty()) {
            text = contentOf(fields, "message"_L1);
        }
        if (!text.isEmpty()) {
            addText(text, events);
        }
    }
}

void ServerSentEventParser::addText(const QString& text, std::vector<Event>& events) {
    QString piece;
    if (heldHalf_ != 0) {
        piece += text.front().isLowSurrogate() ? QChar(heldHalf_) : QChar(QChar::ReplacementCharacter);
        heldHalf_ = 0;
    }
    piece += text;
    if (piece.back().isHighSurrogate()) {
        heldHalf_ = piece.back().unicode();
        piece.chop(1);
    }
    replaceLoneHalves(piece);
    if (!piece.isEmpty()) {
        events.push_back(Event::delta(std::move(piece)));
    }
}

void ServerSentEventParser::releaseHalf(std::vector<Event>& events) {
    if (heldHalf_ != 0) {
        heldHalf_ = 0;
        events.push_back(Event::delta(QString(QChar::ReplacementCharacter)));
    }
}

} // namespace velmo::core
