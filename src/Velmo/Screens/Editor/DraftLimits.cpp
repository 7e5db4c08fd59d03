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
    return text.size() > limit && core::text::graphemeCount(text) > limit;
}

QString DraftLimits::grouped(int number) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(number);
}

} // namespace velmo::app
