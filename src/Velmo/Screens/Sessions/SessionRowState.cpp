/*
 * Turns a session, whether it is running, and the current time into the texts, colours and
 * permitted actions of its row. It touches no widget and keeps nothing between calls, so the same
 * input and locale give the same row.
 */
#include "Screens/Sessions/SessionRowState.h"

#include "Components/LocaleDates.h"
#include "Components/Theme.h"

#include <Export/SessionExporter.h>
#include <Models/SessionKind.h>
#include <Models/SessionStatus.h>
#include <QStringList>

namespace velmo::app {

SessionRowState SessionRowState::of(const core::Session& session, bool isLive, double now,
                                    const QLocale& locale) {
    SessionRowState state;
    state.title = session.displayTitle();
    state.subtitle = subtitleOf(session, now, locale);
    const bool ready = session.status == core::SessionStatus::ready;
    // Being live is tested before the status, so the running session shows "Live" whatever its
    // status says. A session whose status is live but which is not running was cut off, and shows
    // "Interrupted".
    if (isLive) {
        state.badge = QStringLiteral("Live");
        state.badgeColor = Color(Theme::danger());
    } else if (ready) {
        state.badge = QStringLiteral("Ready");
        state.badgeColor = Theme::accent();
    } else if (session.status == core::SessionStatus::live) {
        state.badge = QStringLiteral("Interrupted");
        state.badgeColor = Color(Theme::warning());
    } else {
        state.badge = QStringLiteral("Ended");
        state.badgeColor = Theme::secondary();
    }
    // The button depends on isLive, but the menu title only on the status: a running session that
    // is not ready has "Show" on its button and "Review" in its menu.
    state.primary = isLive ? Primary::show : ready ? Primary::start : Primary::review;
    state.openTitle = ready ? QStringLiteral("Open") : QStringLiteral("Review");
    state.canExport = session.status == core::SessionStatus::ended;
    state.canDelete = !isLive;
    return state;
}

QString SessionRowState::subtitleOf(const core::Session& session, double now, const QLocale& locale) {
    QStringList parts{core::title(session.kind)};
    // With the title "Interview at Acme", the company "Acme" is left out, while "acme" would be
    // added.
    if (!session.company.isEmpty() && !session.displayTitle().contains(session.company, Qt::CaseSensitive)) {
        parts.append(session.company);
    }
    parts.append(LocaleDates::abbreviatedDateTime(session.startedAt.value_or(session.createdAt), locale));
    // A session without a start time still gets a date, that of its creation, but no duration.
    if (session.status == core::SessionStatus::ended && session.startedAt) {
        parts.append(core::SessionExporter::formatDuration(session.duration(now)));
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString SessionRowState::primaryTitle(Primary primary) {
    switch (primary) {
    case Primary::show:
        return QStringLiteral("Show");
    case Primary::review:
        return QStringLiteral("Review");
    case Primary::start:
        break;
    }
    return QStringLiteral("Start");
}

} // namespace velmo::app
