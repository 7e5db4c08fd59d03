/*
 * Turns a theme preference into a scheme: an explicit light or dark choice wins, otherwise the
 * desktop's scheme is passed through.
 */
#include "Components/ColorScheme.h"

namespace velmo::app {

ColorScheme resolvedScheme(core::ThemeChoice choice, ColorScheme systemScheme) {
    switch (choice) {
    case core::ThemeChoice::light:
        return ColorScheme::light;
    case core::ThemeChoice::dark:
        return ColorScheme::dark;
    case core::ThemeChoice::system:
        break;
    }
    return systemScheme;
}

} // namespace velmo::app
