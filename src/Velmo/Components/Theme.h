#pragma once

#include "Components/Color.h"
#include "Components/ColorScheme.h"

#include <QColor>

namespace velmo::app {

// The application's palette. Every window (overlay, main window, meeting prompt) draws with these
// colours; scheme-dependent ones are resolved by the scheme of the window being drawn.
class Theme {
public:
    Theme() = delete;

    static QColor brand();   // #2BC9A0: the brand teal
    static Color accent();   // links, tints, symbol tiles, the wordmark's second half
    static Color coral();    // secondary highlight
    static QColor live();    // live state: pulses, live dots (the brand colour)
    static QColor danger();  // destructive actions and failures
    static QColor warning(); // warnings and caution states

    // Tints of raised surfaces, hairlines and the glass panel.
    static QColor raised(ColorScheme scheme);
    static QColor hairline(ColorScheme scheme);
    static QColor glass(ColorScheme scheme);

    // The hierarchical foregrounds of text and symbols.
    static Color primary();
    static Color secondary();
    static Color tertiary();

    // Surfaces of the main window and its controls.
    static Color windowBackground();
    static Color controlBackground();
    static Color textBackground();
    static Color separator();
};

} // namespace velmo::app
