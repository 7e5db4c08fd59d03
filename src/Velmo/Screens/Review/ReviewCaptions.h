#pragma once

#include "Components/Color.h"

#include <Models/Session.h>
#include <Models/Speaker.h>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace velmo::app {

// What the review says about its session: the status badge, the meta line under the title and
// the captions of its empty transcript.
class ReviewCaptions {
public:
    ReviewCaptions() = delete;

    struct Badge {
        QString text;
        Color color;
        bool operator==(const Badge&) const = default;
    };
    struct EmptyState {
        QString title;
        QString message;
        bool operator==(const EmptyState&) const = default;
    };

    // "Live" for the running session; else "Ended" or, for any other stored status, "Ready".
    static Badge badge(const core::Session& session, bool isLive);
    // Kind · start (or creation) date and time · duration or "in progress" once started · language.
    static QString metaLine(const core::Session& session, bool isLive, double now,
                            const QLocale& locale = QLocale(),
                            const QTimeZone& zone = QTimeZone::systemTimeZone());
    // The identifier's English name, or the identifier where there is none.
    static QString languageName(const QString& identifier);
    static EmptyState emptyTranscript(bool isLive, bool savesTranscript);
    // "Them" or "You".
    static QString speakerLabel(core::Speaker speaker);
};

} // namespace velmo::app
