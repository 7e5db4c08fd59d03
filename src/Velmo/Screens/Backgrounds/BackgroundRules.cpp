/*
 * Holds the page's decisions and texts as static functions without state of their own, apart from
 * one compiled pattern. Length is counted in graphemes both for the import limit and for the
 * caption, so the two agree.
 */
#include "Screens/Backgrounds/BackgroundRules.h"

#include "Components/LocaleDates.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <Text/TextRules.h>

namespace velmo::app {

bool BackgroundRules::canSave(const QString& name, const QString& text) {
    return !core::text::trimmedHorizontal(name).isEmpty() && !core::text::trimmed(text).isEmpty();
}

// Only the last suffix is dropped: "cv.final.pdf" gives the name "cv.final".
core::SavedBackground BackgroundRules::imported(const QString& path, const QString& text, double now) {
    return {QString(), QFileInfo(path).completeBaseName(), core::text::graphemePrefix(text, textLimit), now};
}

QString BackgroundRules::preview(const QString& text) {
    // Blanks around the breaks are swallowed too, so two paragraphs parted by an empty line are
    // joined by a single space.
    static const QRegularExpression breaks(QStringLiteral("[ \\t]*[\\r\\n\\x{2028}\\x{2029}]+[ \\t]*"));
    return QString(text).replace(breaks, QStringLiteral(" "));
}

QString BackgroundRules::caption(const core::SavedBackground& background, const QLocale& locale,
                                 const QTimeZone& zone) {
    // A locale may omit group separators, as the C locale does; clearing that option on a copy
    // turns 1234 into 1,234 in English.
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(qlonglong(core::text::graphemeCount(background.text))) +
           QStringLiteral(" characters \u00B7 updated ") +
           LocaleDates::abbreviatedDate(background.updatedAt, locale, zone);
}

} // namespace velmo::app
