/*
 * Defines the palette as plain functions that build their colour on each call and hold no state.
 * Some return a fixed QColor, some pick one for a given scheme, and the rest return a Color made
 * from a pair of values, to be resolved later.
 */
#include "Components/Theme.h"

namespace velmo::app {

namespace {

// The tint bases of raised surfaces and hairlines.
constexpr quint32 darkTintBase = 0xBFF5E4;
constexpr quint32 lightTintBase = 0x0F2A24;

// The dark scheme's opacity comes first here, whereas the foreground pairs below put black first
// and white second.
QColor tint(ColorScheme scheme, qreal darkOpacity, qreal lightOpacity) {
    return scheme == ColorScheme::dark ? withOpacity(rgbColor(darkTintBase), darkOpacity)
                                       : withOpacity(rgbColor(lightTintBase), lightOpacity);
}

QColor black(qreal opacity) {
    return withOpacity(QColor(0, 0, 0), opacity);
}

QColor white(qreal opacity) {
    return withOpacity(QColor(255, 255, 255), opacity);
}

} // namespace

QColor Theme::brand() {
    return rgbColor(0x2BC9A0);
}

Color Theme::accent() {
    return Color::fromRgb(0x0B7F66, 0x149A7C);
}

Color Theme::coral() {
    return Color::fromRgb(0xB4432A, 0xFF9A80);
}

QColor Theme::live() {
    // Taken from brand(), so a change there shows here too.
    return brand();
}

QColor Theme::danger() {
    return QColor::fromRgbF(0.93f, 0.30f, 0.31f);
}

QColor Theme::warning() {
    return QColor::fromRgbF(0.96f, 0.65f, 0.14f);
}

QColor Theme::raised(ColorScheme scheme) {
    return tint(scheme, 0.09, 0.06);
}

QColor Theme::hairline(ColorScheme scheme) {
    // Stronger than raised() in both schemes: 0.14 against 0.09 and 0.12 against 0.06.
    return tint(scheme, 0.14, 0.12);
}

QColor Theme::glass(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? rgbColor(0x0E1A17) : rgbColor(0xF4FBF8);
}

Color Theme::primary() {
    return Color(black(0.85), white(0.85));
}

Color Theme::secondary() {
    return Color(black(0.50), white(0.55));
}

Color Theme::tertiary() {
    // The surface shows through: black at 0.26 on white looks like a grey of 255 * 0.74, about
    // 189.
    return Color(black(0.26), white(0.25));
}

Color Theme::windowBackground() {
    return Color::fromRgb(0xF2F5F4, 0x1B2120);
}

Color Theme::controlBackground() {
    return Color::fromRgb(0xFFFFFF, 0x232A28);
}

Color Theme::textBackground() {
    return Color::fromRgb(0xFFFFFF, 0x1F2524);
}

Color Theme::separator() {
    return Color(black(0.12), white(0.12));
}

} // namespace velmo::app
