#pragma once

#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace velmo::app {

// Dates and times of the screens in the locale's own forms, for seconds since the epoch.
class LocaleDates {
public:
    LocaleDates() = delete;

    // "Dec 26, 2026": the locale's long date without the weekday and with short month names.
    static QString abbreviatedDate(double seconds, const QLocale& locale = QLocale(),
                                   const QTimeZone& zone = QTimeZone::systemTimeZone());
    // The abbreviated date, then the short time.
    static QString abbreviatedDateTime(double seconds, const QLocale& locale = QLocale(),
                                       const QTimeZone& zone = QTimeZone::systemTimeZone());
    // Hours and minutes in the locale's short form, never seconds.
    static QString shortTime(double seconds, const QLocale& locale = QLocale(),
                             const QTimeZone& zone = QTimeZone::systemTimeZone());
};

} // namespace velmo::app
