#pragma once

#include "Components/ColorScheme.h"

#include <QPalette>

class QWidget;

namespace velmo::app {

// The Qt palettes of the two schemes. Qt has no per-window colour scheme, so each top-level window
// is given one of these palettes (with the Fusion style, which draws from the palette alone); the
// kit's widgets read their scheme back from the palette they inherit.
class SchemePalette {
public:
    SchemePalette() = delete;

    static QPalette palette(ColorScheme scheme);
    // Gives `window` (and so all of its children) the palette of `scheme`.
    static void apply(QWidget* window, ColorScheme scheme);

    // Gives `widget`'s own palette the window background of its scheme; for a page that paints
    // its background and is asked again on each palette change.
    static void fillWindowBackground(QWidget* widget);

    // The scheme a palette stands for: dark when its window colour is dark.
    static ColorScheme schemeOf(const QPalette& palette);
    static ColorScheme schemeOf(const QWidget* widget);
};

} // namespace velmo::app
