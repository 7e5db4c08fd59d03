#include "Screens/Editor/DraftLimits.h"

#include <QLocale>
#include <Text/TextRules.h>

namespace velmo::app {

QString DraftLimits::cut(const QString& text, int limit) {
    if (text.size() <= limit)
        return text;
    return core::text::graphemePrefix(text, limit);
}

bool DraftLimits::exceeds(const QString& text, int limit) {
    // Counting stops after the limit: a whole document is never scanned.
    return text.size() > limit && core::text::graphemePrefix(text, limit).size() < text.size();
}

QString DraftLimits::grouped(int number) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(number);
}

} // namespace velmo::app
