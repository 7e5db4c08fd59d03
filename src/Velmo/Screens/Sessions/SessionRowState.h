#pragma once

#include "Components/Color.h"

#include <Models/Session.h>
#include <QLocale>
#include <QString>

namespace velmo::app {

// What one row of the sessions list shows and offers for a session: its badge, subtitle, primary
// button and the state of its actions menu.
struct SessionRowState {
    enum class Primary { show, review, start };

    QString title;
    QString badge;
    Color badgeColor{QColor()};
    QString subtitle;
    Primary primary = Primary::start;
    // The first menu item: "Open" for a ready session, else "Review".
    QString openTitle;
    // Only ended sessions can be exported.
    bool canExport = false;
    // The running session cannot be deleted.
    bool canDelete = true;

    // `isLive`: the session is the one running now; `now` ends the duration of an ended session
    // without an end time.
    static SessionRowState of(const core::Session& session, bool isLive, double now,
                              const QLocale& locale = QLocale());

    // The kind, the company unless the display title already contains it (case-sensitive), the
    // start (or creation) date and, for an ended session that started, its duration.
    static QString subtitleOf(const core::Session& session, double now, const QLocale& locale = QLocale());
    static QString primaryTitle(Primary primary);
};

} // namespace velmo::app
