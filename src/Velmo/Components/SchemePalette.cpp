/*
 * Builds Qt palettes from the theme's colours and reads the scheme back from a palette. The scheme
 * itself is not stored: schemeOf judges it by the lightness of the window colour, so a theme's
 * window colour must stay on its scheme's side of 128. fillWindowBackground goes the other way and
 * picks the window colour by the lightness of the text.
 */
#include "Components/SchemePalette.h"

#include "Components/Theme.h"

#include <QWidget>

namespace velmo::app {

namespace {

// Qt's own widgets draw better on opaque colours, so the translucent foregrounds are composed
// over the window colour here.
QColor over(const QColor& top, const QColor& bottom) {
    // Blends each channel by the alpha of the top colour, taking the bottom as opaque: white at
    // alpha 0.5 over black gives 0.5.
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

} // namespace

QPalette SchemePalette::palette(ColorScheme scheme) {
    const QColor window = Theme::windowBackground().resolved(scheme);
    const QColor base = Theme::textBackground().resolved(scheme);
    const QColor button = Theme::controlBackground().resolved(scheme);
    const QColor text = over(Theme::primary().resolved(scheme), window);
    // Placeholders are composed over the text base, while the normal text colour is composed over
    // the window once and reused for fields, buttons and tool tips.
    const QColor placeholder = over(Theme::tertiary().resolved(scheme), base);
    const QColor disabledText = over(Theme::tertiary().resolved(scheme), window);
    const QColor accent = Theme::accent().resolved(scheme);
    const bool dark = scheme == ColorScheme::dark;

    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, over(Theme::raised(scheme), base));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::LinkVisited, accent);
    palette.setColor(QPalette::ToolTipBase, button);
    palette.setColor(QPalette::ToolTipText, text);
    // The factors are percentages: lighter(160) multiplies the brightness by 1.6, darker(120)
    // divides it by 1.2. Mid lies above the window colour in the dark scheme and below it in the
    // light one.
    palette.setColor(QPalette::Light, dark ? window.lighter(160) : Qt::white);
    palette.setColor(QPalette::Midlight, dark ? window.lighter(130) : window.darker(105));
    palette.setColor(QPalette::Mid, dark ? window.lighter(115) : window.darker(120));
    palette.setColor(QPalette::Dark, dark ? window.darker(140) : window.darker(150));
    palette.setColor(QPalette::Shadow, Qt::black);
    // The calls above name no colour group and so set all of them; this change to the disabled
    // group must come after them.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    return palette;
}

void SchemePalette::apply(QWidget* window, ColorScheme scheme) {
    // Qt passes the palette on to the child widgets inside the window, except for roles a child
    // has set itself.
    window->setPalette(palette(scheme));
}

void SchemePalette::fillWindowBackground(QWidget* widget) {
    // The scheme comes from the text colour: the window colour is the one this sets, and judging by
    // it would keep the scheme the widget had when it was first filled.
    const ColorScheme scheme = widget->palette().color(QPalette::WindowText).lightness() >= 128
                                   ? ColorScheme::dark
                                   : ColorScheme::light;
    const QColor background = Theme::windowBackground().resolved(scheme);
    // Setting the palette sends another palette change; stop once the colour is in place.
    if (widget->palette().color(QPalette::Window) != background) {
        // Working on a copy keeps the other roles. Once set here, the Window role no longer
        // follows the parent, so this must run again after a scheme change.
        QPalette own = widget->palette();
        own.setColor(QPalette::Window, background);
        widget->setPalette(own);
    }
}

ColorScheme SchemePalette::schemeOf(const QPalette& palette) {
    // Lightness 127 counts as dark, 128 as light.
    return palette.color(QPalette::Window).lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

ColorScheme SchemePalette::schemeOf(const QWidget* widget) {
    return schemeOf(widget->palette());
}

} // namespace velmo::app
