/*
 * Turns a session's state into display text and colours. The functions keep no state: the live
 * flag and, for the meta line, the time, locale and zone come in as arguments, so the same input
 * gives the same caption.
 */
#include "Screens/Review/ReviewCaptions.h"

#include "Components/LocaleDates.h"
#include "Components/Theme.h"

#include <Export/SessionExporter.h>
#include <QStringList>
#include <Text/LanguageName.h>

namespace velmo::app {

ReviewCaptions::Badge ReviewCaptions::badge(const core::Session& session, bool isLive) {
    // Live is tested before the stored status, so a running session reads "Live" whatever its
    // record says.
    if (isLive)
        return {QStringLiteral("Live"), Color(Theme::danger())};
    if (session.status == core::SessionStatus::ended)
        return {QStringLiteral("Ended"), Theme::secondary()};
    return {QStringLiteral("Ready"), Theme::accent()};
}

QString ReviewCaptions::metaLine(const core::Session& session, bool isLive, double now, const QLocale& locale,
                                 const QTimeZone& zone) {
    // A session that was never started has no start time, so its creation time stands in.
    QStringList parts{
        core::title(session.kind),
        LocaleDates::abbreviatedDateTime(session.startedAt.value_or(session.createdAt), locale, zone)};
    // Without a start there is no duration to give, and the part is left out: the line then has
    // two parts, or three with a language.
    if (session.startedAt)
        parts.append(isLive ? QStringLiteral("in progress")
                            : core::SessionExporter::formatDuration(session.duration(now)));
    // A record without a language names none rather than leaving a dangling separator.
    if (!session.languageIdentifier.isEmpty())
        parts.append(languageName(session.languageIdentifier));
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString ReviewCaptions::languageName(const QString& identifier) {
    return core::text::englishLanguageName(identifier).value_or(identifier);
}

ReviewCaptions::EmptyState ReviewCaptions::emptyTranscript(bool isLive, bool savesTranscript) {
    // Live wins here too: a running session with saving turned off still shows "Listening…", not
    // the note about saving.
    if (isLive)
        return {QStringLiteral("Listening\u2026"),
                QStringLiteral("Speech appears here as it is recognised.")};
    if (!savesTranscript)
        return {QStringLiteral("No transcript"),
                QStringLiteral("Saving the transcript was turned off for this session.")};
    return {QStringLiteral("No transcript"), QStringLiteral("No speech was captured in this session.")};
}

QString ReviewCaptions::speakerLabel(core::Speaker speaker) {
    // Any speaker other than `me` reads "Them".
    return speaker == core::Speaker::me ? QStringLiteral("You") : QStringLiteral("Them");
}

} // namespace velmo::app
