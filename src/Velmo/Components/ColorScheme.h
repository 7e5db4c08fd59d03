#pragma once

#include "Settings/ThemeChoice.h"

namespace velmo::app {

// The colour scheme a window is drawn in.
enum class ColorScheme { light, dark };

// The scheme a theme preference asks for: `system` takes the desktop's scheme.
ColorScheme resolvedScheme(core::ThemeChoice choice, ColorScheme systemScheme);

} // namespace velmo::app
