/*
 * Builds the export documents and their file names from a session, its segments and its messages.
 * The two text forms share the metadata lines, the merged speaker turns and the filtered answers,
 * and differ in how they lay them out as a list of lines joined at the end. The JSON form takes
 * another route: it encodes every record, rewrites the numeric dates as text and leaves layout and
 * validation to `JsonWriter`. An unusable date therefore shows as empty text in the readable forms
 * but fails the JSON export.
 */
#include "Export/SessionExporter.h"

#include "Export/JsonWriter.h"
#include "Markdown/MarkdownParser.h"
#include "Text/RegularExpression.h"
#include "Text/TextRules.h"
#include "Transcript/TranscriptAssembler.h"

#include <QDateTime>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <unicode/uchar.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace velmo::core {

namespace {

using MetadataLine = std::pair<QString, QString>;

// Dates further out than this (about three million years) are not shown.
constexpr double latestRepresentableSeconds = 1e14;

std::optional<QDateTime> dateTime(double seconds, const QTimeZone& timeZone) {
    // Must come before the cast, since converting a non-finite or too large double to an integer
    // is undefined.
    if (!std::isfinite(seconds) || std::fabs(seconds) > latestRepresentableSeconds) {
        return std::nullopt;
    }
    // Rounding down, not toward zero, keeps times before 1970 in the right second: -0.5 becomes
    // -1, the last second of 1969 in UTC.
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(seconds)), timeZone);
}

// Gives an empty string when there is no date to show, so the text forms need no error path.
QString formatted(double seconds, const QTimeZone& timeZone, const QString& pattern) {
    const auto date = dateTime(seconds, timeZone);
    return date ? date->toString(pattern) : QString();
}

QString time(double seconds, const QTimeZone& timeZone) {
    return formatted(seconds, timeZone, u"HH:mm:ss"_s);
}

// Shared by the metadata and the file name, so both carry the same day.
double shownDate(const Session& session) {
    return session.startedAt.value_or(session.createdAt);
}

// Role and company appear only when filled in, and the duration only for a session that has
// started. The clock is read for that line alone.
std::vector<MetadataLine> metadataLines(const Session& session, const QTimeZone& timeZone,
                                        const Clock& clock) {
    std::vector<MetadataLine> lines{{u"Type"_s, title(session.kind)}};
    if (!session.role.isEmpty()) {
        lines.emplace_back(u"Role"_s, session.role);
    }
    if (!session.company.isEmpty()) {
        lines.emplace_back(u"Company"_s, session.company);
    }
    lines.emplace_back(u"Date"_s, formatted(shownDate(session), timeZone, u"yyyy-MM-dd HH:mm"_s));
    if (session.startedAt) {
        lines.emplace_back(u"Duration"_s, SessionExporter::formatDuration(session.duration(clock.now())));
    }
    return lines;
}

// Used by the text forms only; the JSON form writes messages of every status, including empty
// ones.
QList<AIMessage> exportedAnswers(const QList<AIMessage>& messages) {
    QList<AIMessage> answers;
    for (const AIMessage& message : messages) {
        if (message.status == AIMessageStatus::complete && !message.content.isEmpty()) {
            answers.append(message);
        }
    }
    return answers;
}

// Tests one UTF-16 unit at a time. Halves of a surrogate pair are not in the control category, so
// characters outside the basic plane, such as emoji, are kept. Tabs and line breaks are controls
// and count as forbidden.
bool isForbiddenInFileName(QChar c) {
    static const QString listed = u"/\\:?%*|\"<>"_s;
    return listed.contains(c) || u_charType(c.unicode()) == U_CONTROL_CHAR;
}

QString collapsedWhitespace(const QString& text) {
    static const text::RegularExpression whitespace(uR"(\s+)");
    if (auto collapsed = whitespace.replaceAll(text, u" ")) {
        return *collapsed;
    }
    // Used when the matcher gives no result. The loop writes one space at the start of each
    // whitespace run and skips the rest of it, so "a \t b" becomes "a b".
    QString result;
    bool inRun = false;
    for (const QChar c : text) {
        const bool space = u_isUWhiteSpace(c.unicode());
        if (!space) {
            result.append(c);
        } else if (!inRun) {
            result.append(u' ');
        }
        inRun = space;
    }
    return result;
}

// ISO-8601 in UTC with whole seconds. A date with no such form becomes NaN, which the writer
// reports instead of writing something that is not a date. Formatted by hand: thousands of dates
// go through here in one export.
nlohmann::json isoDate(double seconds) {
    if (!std::isfinite(seconds) || std::fabs(seconds) > latestRepresentableSeconds) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const auto whole = static_cast<qint64>(std::floor(seconds));
    // Integer division truncates toward zero, so negative values are shifted first to round down.
    // For -1 this gives (-1 - 86399) / 86400 = -1 day and second 86399 of that day, hence
    // 1969-12-31T23:59:59Z. Without the shift the time of day would come out negative.
    const qint64 days = whole >= 0 ? whole / 86400 : (whole - 86399) / 86400;
    const qint64 secondOfDay = whole - days * 86400;
    const QDate date = QDate(1970, 1, 1).addDays(days);
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", date.year(),
                                     date.month(), date.day(), int(secondOfDay / 3600),
                                     int(secondOfDay % 3600 / 60), int(secondOfDay % 60));
    return std::string(text, static_cast<std::size_t>(length));
}

// Changes only keys that are present and hold a number; a missing key or a null stays as it is.
// The object is taken by value, so the caller's copy is untouched.
nlohmann::json withIsoDates(nlohmann::json object, std::initializer_list<const char*> dateKeys) {
    for (const char* key : dateKeys) {
        if (const auto found = object.find(key); found != object.end() && found->is_number()) {
            *found = isoDate(found->get<double>());
        }
    }
    return object;
}

// Consecutive speech of one speaker, merged as the transcript shows it.
QList<TranscriptTurn> turnsOf(const Session& session, const QList<TranscriptSegment>& segments) {
    return TranscriptAssembler(session.id, TranscriptAssembler::Options{}, segments).turns(false);
}

} // namespace

// The text forms always convert to a successful result. `format` must be one of the three
// enumerators, because control must not reach the end of the function.
Expected<QString, JsonWriteError>
SessionExporter::exportDocument(const Session& session, const QList<TranscriptSegment>& segments,
                                const QList<AIMessage>& messages, ExportFormat format,
                                const QTimeZone& timeZone, const Clock& clock) {
    switch (format) {
    case ExportFormat::markdown:
        return markdown(session, segments, messages, timeZone, clock);
    case ExportFormat::plainText:
        return plainText(session, segments, messages, timeZone, clock);
    case ExportFormat::json:
        return json(session, segments, messages);
    }
    Q_UNREACHABLE();
}

QString SessionExporter::markdown(const Session& session, const QList<TranscriptSegment>& segments,
                                  const QList<AIMessage>& messages, const QTimeZone& timeZone,
                                  const Clock& clock) {
    const QList<TranscriptTurn> turns = turnsOf(session, segments);
    QStringList lines{u"# "_s + session.displayTitle(), QString()};
    for (const auto& [label, value] : metadataLines(session, timeZone, clock)) {
        lines.append(u"- **"_s + label + u":** "_s + value);
    }
    lines << QString() << u"## Transcript"_s << QString();
    for (const TranscriptTurn& turn : turns) {
        // The two spaces at the end are a Markdown hard line break; without them the spoken text
        // would run on in the same line as the speaker and time.
        lines << u"**"_s + label(turn.speaker) + u"** \u00b7 "_s + time(turn.startedAt, timeZone) + u"  "_s;
        lines << turn.text << QString();
    }
    if (turns.isEmpty()) {
        lines << u"_No speech was captured._"_s;
    }
    const QList<AIMessage> answers = exportedAnswers(messages);
    if (!answers.isEmpty()) {
        lines << QString() << u"## Answers"_s << QString();
    }
    for (const AIMessage& answer : answers) {
        lines << u"### "_s + title(answer.kind) + u" \u00b7 "_s + time(answer.createdAt, timeZone);
        if (!answer.question.isEmpty()) {
            // A quote marker covers one line here, so line breaks in the question become spaces to
            // keep all of it inside the quote.
            lines << u"> "_s + QString(answer.question).replace(u'\n', u' ');
        }
        lines << QString() << answer.content << QString();
    }
    // Each turn and answer leaves an empty line behind it. Trimming the joined text and adding one
    // line break gives the same ending whatever section came last.
    return text::trimmed(lines.join(u'\n')) + u'\n';
}

QString SessionExporter::plainText(const Session& session, const QList<TranscriptSegment>& segments,
                                   const QList<AIMessage>& messages, const QTimeZone& timeZone,
                                   const Clock& clock) {
    const QList<TranscriptTurn> turns = turnsOf(session, segments);
    const QString displayTitle = session.displayTitle();
    QStringList lines{displayTitle,
                      QString(std::min<qsizetype>(text::graphemeCount(displayTitle), 60), u'=')};
    for (const auto& [label, value] : metadataLines(session, timeZone, clock)) {
        lines.append(label + u": "_s + value);
    }
    lines << QString() << u"TRANSCRIPT"_s << QString();
    for (const TranscriptTurn& turn : turns) {
        lines << u"["_s + time(turn.startedAt, timeZone) + u"] "_s + label(turn.speaker) + u": "_s +
                     turn.text;
    }
    if (turns.isEmpty()) {
        lines << u"No speech was captured."_s;
    }
    const QList<AIMessage> answers = exportedAnswers(messages);
    if (!answers.isEmpty()) {
        lines << QString() << u"ANSWERS"_s;
    }
    for (const AIMessage& answer : answers) {
        QString heading = u"["_s + time(answer.createdAt, timeZone) + u"] "_s + title(answer.kind);
        if (!answer.question.isEmpty()) {
            heading += u" \u2014 "_s + answer.question;
        }
        // Answers are stored as Markdown, so their content is reduced to plain text here, while
        // the Markdown form inserts it unchanged.
        lines << QString() << heading << MarkdownParser::plainText(answer.content);
    }
    return lines.join(u'\n') + u'\n';
}

Expected<QString, JsonWriteError> SessionExporter::json(const Session& session,
                                                        const QList<TranscriptSegment>& segments,
                                                        const QList<AIMessage>& messages) {
    auto transcript = nlohmann::json::array();
    for (const TranscriptSegment& segment : segments) {
        // Segments go in one by one, not merged into turns. A date that cannot be expressed
        // becomes NaN here and surfaces later as a writer error with a path such as
        // "/transcript/0/startedAt".
        transcript.push_back(withIsoDates(toJson(segment), {"startedAt", "endedAt"}));
    }
    auto encodedMessages = nlohmann::json::array();
    for (const AIMessage& message : messages) {
        encodedMessages.push_back(withIsoDates(toJson(message), {"createdAt"}));
    }
    // The order of the members here does not affect the output, since the writer emits keys
    // sorted: "messages" comes before "session" and "transcript".
    const nlohmann::json document{
        {"app", "TalkZaffo"},
        {"formatVersion", 1},
        {"session", withIsoDates(toJson(session), {"createdAt", "startedAt", "endedAt"})},
        {"transcript", std::move(transcript)},
        {"messages", std::move(encodedMessages)},
    };
    auto bytes = JsonWriter::write(document);
    if (!bytes) {
        return Unexpected{bytes.error()};
    }
    // The writer ends without a line break, so it is added here, as in the text forms.
    return QString::fromUtf8(*bytes) + u'\n';
}

QString SessionExporter::suggestedFileName(const Session& session, ExportFormat format,
                                           const QTimeZone& timeZone) {
    QString name = session.displayTitle();
    // Forbidden characters become spaces before whitespace is collapsed, so the gaps they leave
    // close up: "Q3 / plan" turns into "Q3 plan".
    for (QChar& c : name) {
        if (isForbiddenInFileName(c)) {
            c = u' ';
        }
    }
    // Trimming comes before the cut, so leading spaces do not use up the 80 characters. The cut
    // counts whole graphemes and does not split a combined character.
    name = text::graphemePrefix(text::trimmedOf(collapsedWhitespace(name), u" "), 80);
    return name + u" - "_s + formatted(shownDate(session), timeZone, u"yyyy-MM-dd"_s) + u'.' +
           fileExtension(format);
}

QString SessionExporter::formatDuration(double seconds) {
    // Beyond this the count is not shown more exactly (and would not fit the integer).
    constexpr double longest = 1e15;
    const double rounded = std::round(seconds);
    // NaN fails the comparison and gives 0, as do negative values. The cap is applied before the
    // cast so that the result fits the integer.
    const auto total = rounded > 0 ? static_cast<qint64>(std::min(rounded, longest)) : qint64(0);
    const qint64 hours = total / 3600;
    const qint64 minutes = total % 3600 / 60;
    const qint64 rest = total % 60;
    // Decided on the rounded total, so 3599.6 becomes 3600 and shows as "1:00:00", not "60:00".
    // The leading field is not padded: 65 gives "1:05".
    if (total < 3600) {
        return u"%1:%2"_s.arg(minutes).arg(rest, 2, 10, QChar(u'0'));
    }
    return u"%1:%2:%3"_s.arg(hours).arg(minutes, 2, 10, QChar(u'0')).arg(rest, 2, 10, QChar(u'0'));
}

} // namespace velmo::core
