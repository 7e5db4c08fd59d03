#pragma once

#include "Export/ExportFormat.h"
#include "Export/JsonWriteError.h"
#include "Models/AIMessage.h"
#include "Models/Session.h"
#include "Models/TranscriptSegment.h"
#include "Runtime/Clock.h"
#include "Runtime/Expected.h"

#include <QList>
#include <QString>
#include <QTimeZone>

namespace velmo::core {

// Turns one stored session, its transcript and its answers into a document: Markdown for reading,
// plain text, or JSON carrying every stored field. Also proposes the file name and formats
// durations. Pure apart from the clock, which ends a session that is still running; stateless.
//
// The text forms show speaker turns (consecutive segments of one speaker merged) and only the
// answers that completed with content; dates are shown in the caller's time zone. The JSON form
// keeps every segment and message, with dates as UTC ISO-8601 text.
class SessionExporter {
public:
    SessionExporter() = delete;

    // The document in `format`; only the JSON form can fail. The JSON form ignores the time zone.
    static Expected<QString, JsonWriteError> exportDocument(const Session& session,
                                                            const QList<TranscriptSegment>& segments,
                                                            const QList<AIMessage>& messages,
                                                            ExportFormat format, const QTimeZone& timeZone,
                                                            const Clock& clock);

    static QString markdown(const Session& session, const QList<TranscriptSegment>& segments,
                            const QList<AIMessage>& messages, const QTimeZone& timeZone, const Clock& clock);
    static QString plainText(const Session& session, const QList<TranscriptSegment>& segments,
                             const QList<AIMessage>& messages, const QTimeZone& timeZone, const Clock& clock);
    // Fails only for a value that JSON cannot hold (a non-finite date, say).
    static Expected<QString, JsonWriteError>
    json(const Session& session, const QList<TranscriptSegment>& segments, const QList<AIMessage>& messages);

    // The cleaned title (at most 80 characters), " - ", the day it started (or was created), the
    // format's extension: "Q3 review plan budget - 2026-03-02.md".
    static QString suggestedFileName(const Session& session, ExportFormat format, const QTimeZone& timeZone);
    // "1:05" below an hour, "1:02:05" from an hour on; rounded to whole seconds, never negative.
    static QString formatDuration(double seconds);
};

} // namespace velmo::core
