/*
 * Gives each theme choice its English display text; passing a value outside the enum is undefined
 * behaviour here.
 */
#include "Settings/ThemeChoice.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

QString title(ThemeChoice theme) {
    switch (theme) {
    case ThemeChoice::system:
        return u"Match system"_s;
    case ThemeChoice::light:
        return u"Light"_s;
    case ThemeChoice::dark:
        return u"Dark"_s;
    }
    Q_UNREACHABLE();
}

} // namespace velmo::core
