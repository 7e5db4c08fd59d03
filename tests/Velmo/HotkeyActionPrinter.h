#pragma once

#include "Services/HotkeyAction.h"

#include <ostream>

namespace velmo::app {

// Lets GoogleTest show actions by name in failure messages.
inline void PrintTo(HotkeyAction action, std::ostream* out) {
    *out << core::name(action).toStdString();
}

} // namespace velmo::app
