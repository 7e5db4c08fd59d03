#include "AI/ServerSentEventParser.h"

#include "Text/TextRules.h"

#include <nlohmann/json.hpp>

namespace velmo::core {

namespace {

using nlohmann::json;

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

QString textOf(const json& value) {
    const auto& text = value.get_ref<const std::string&>();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The non-empty "content" string of member `name`, when it is an object that has one.
const json* contentOf(const json& choice, const char* name) {
    const auto member = choice.find(name);
    if (member == choice.end() || !member->is_object()) {
        return nullptr;
    }
    const auto content = member->find("content");
    if (content == member->end() || !content->is_string() || content->get_ref<const std::string&>().empty()) {
        return nullptr;
    }
    return &*content;
}

} // namespace

std::vector<ServerSentEventParser::Event> ServerSentEventParser::consume(QByteArrayView line) const {
    const QByteArray trimmedLine = trimmedHorizontal(line);
    if (!trimmedLine.startsWith("data:")) {
        return {};
    }
    const QByteArray payload = trimmedHorizontal(QByteArrayView(trimmedLine).sliced(5));
    if (payload == "[DONE]") {
        return {Event::done()};
    }
    const json object = json::parse(payload.begin(), payload.end(), nullptr, false);
    if (!object.is_object()) {
        return {};
    }
    if (const auto error = object.find("error"); error != object.end() && error->is_object()) {
        const auto message = error->find("message");
        if (message != error->end() && message->is_string()) {
            return {Event::failure(textOf(*message))};
        }
        return {Event::failure(QStringLiteral("The model provider reported an error."))};
    }
    const auto choices = object.find("choices");
    if (choices == object.end() || !choices->is_array()) {
        return {};
    }
    for (const auto& choice : *choices) {
        if (!choice.is_object()) {
            return {};
        }
    }
    std::vector<Event> events;
    for (const auto& choice : *choices) {
        const json* content = contentOf(choice, "delta");
        if (!content) {
            content = contentOf(choice, "message");
        }
        if (content) {
            events.push_back(Event::delta(textOf(*content)));
        }
    }
    return events;
}

} // namespace velmo::core
