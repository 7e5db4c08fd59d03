/*
 * Edits the locale's own format patterns and formats the moment, taken in the given zone, with the
 * result, so the order of the parts and their separators remain those of the locale.
 */
#include "Components/LocaleDates.h"

#include <QDateTime>
#include <QRegularExpression>

namespace velmo::app {

namespace {

QDateTime dateTimeOf(double seconds, const QTimeZone& zone) {
    // Multiplied before the cast, so fractions survive as milliseconds: 1.5 becomes 1500.
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), zone);
}

QString abbreviatedDateFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Takes the punctuation and space after the weekday along: "dddd, MMMM d, yyyy" becomes "MMMM
    // d, yyyy", then "MMM d, yyyy".
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

// The locale's short time format, without seconds: some locales keep them in their short form.
QString shortTimeFormat(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Removes the separator before the seconds too, so "h:mm:ss AP" becomes "h:mm AP".
    static const QRegularExpression seconds(QStringLiteral("[^hHmapAPz']*s+(?:[.,]z+)?"));
    format.remove(seconds);
    return format.trimmed();
}

} // namespace

QString LocaleDates::abbreviatedDate(double seconds, const QLocale& locale, const QTimeZone& zone) {
    return locale.toString(dateTimeOf(seconds, zone).date(), abbreviatedDateFormat(locale));
}

QString LocaleDates::abbreviatedDateTime(double seconds, const QLocale& locale, const QTimeZone& zone) {
    return abbreviatedDate(seconds, locale, zone) + QStringLiteral(", ") + shortTime(seconds, locale, zone);
}

QString LocaleDates::shortTime(double seconds, const QLocale& locale, const QTimeZone& zone) {
    return locale.toString(dateTimeOf(seconds, zone).time(), shortTimeFormat(locale));
}

} // namespace velmo::app
