#pragma once

#include "Models/EnumText.h"

#include <QString>

namespace velmo::core {

// The colour scheme of the overlay or of the main window; `system` follows the system's appearance.
enum class ThemeChoice { system, light, dark };

template <> struct EnumTable<ThemeChoice> {
    static constexpr bool listsAllCases = true;
    static constexpr EnumName<ThemeChoice> cases[] = {
        {ThemeChoice::system, "system"},
        {ThemeChoice::light, "light"},
        {ThemeChoice::dark, "dark"},
    };
};

QString title(ThemeChoice theme);

} // namespace velmo::core
