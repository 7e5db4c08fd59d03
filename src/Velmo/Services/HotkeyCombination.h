#pragma once

#include <QtGlobal>

namespace velmo::app {

// A key and the modifiers held with it, as a global shortcut names them. The key is an X keysym
// (the names xkbcommon and every Linux desktop share); the modifiers are Modifier bits.
struct HotkeyCombination {
    enum Modifier : quint8 { control = 1, alt = 2, shift = 4, super = 8 };

    quint32 keysym = 0;
    quint8 modifiers = 0;

    bool has(Modifier modifier) const { return (modifiers & modifier) != 0; }

    bool operator==(const HotkeyCombination&) const = default;
};

} // namespace velmo::app
