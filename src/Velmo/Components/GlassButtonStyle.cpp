/*
 * Works out the colours of a button from its kind, the scheme and how far it is pressed, and
 * paints the plate behind the label. paintBackground asks for the colour at a press progress,
 * which is blended from the released and pressed colours of the same kind. The style holds only a
 * kind and a height, so the caller keeps the animation state and passes it in with the metrics.
 */
#include "Components/GlassButtonStyle.h"

#include "Components/Color.h"
#include "Components/ContinuousRoundedRect.h"
#include "Components/Theme.h"

#include <QPainter>
#include <algorithm>

namespace velmo::app {

namespace {

// Blends each channel on its own, alpha included; t is expected between 0 and 1, which the caller
// ensures by clamping.
QColor mix(const QColor& from, const QColor& to, qreal t) {
    const auto lerp = [t](float a, float b) { return float(a + (b - a) * t); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

// On the dark scheme the accent plate is the bright brand colour, so its label is nearly black.
QColor onAccentForeground(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? rgbColor(0x06261F) : QColor(Qt::white);
}

QColor accentPlate(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? Theme::brand() : rgbColor(0x0B7F66);
}

} // namespace

QColor GlassButtonStyle::foreground(ColorScheme scheme) const {
    switch (kind_) {
    case Kind::danger:
        return Qt::white;
    case Kind::accent:
        return onAccentForeground(scheme);
    case Kind::filled:
    case Kind::quiet:
    case Kind::dashed:
        break;
    }
    // The three neutral kinds share the primary text colour; only accent and danger bring their
    // own.
    return Theme::primary().resolved(scheme);
}

QColor GlassButtonStyle::background(ColorScheme scheme, bool pressed) const {
    const QColor raised = Theme::raised(scheme);
    switch (kind_) {
    case Kind::filled:
        return pressed ? withOpacity(raised, 1.8) : raised;
    case Kind::quiet:
    case Kind::dashed:
        // Clear is the raised tint at no opacity, so the press fades the tint in.
        return pressed ? raised : withOpacity(raised, 0);
    case Kind::accent:
        return pressed ? withOpacity(accentPlate(scheme), 0.8) : accentPlate(scheme);
    case Kind::danger:
        return withOpacity(Theme::danger(), pressed ? 0.95 : 0.70);
    }
    // Reached only by a value outside the enum, and gives an invalid colour.
    return {};
}

QColor GlassButtonStyle::background(ColorScheme scheme, qreal pressProgress) const {
    // At rest or fully pressed the exact colour is returned without blending. For a quiet button,
    // 0.5 gives the raised tint at half its alpha.
    const qreal t = std::clamp<qreal>(pressProgress, 0, 1);
    if (t <= 0) {
        return background(scheme, false);
    }
    if (t >= 1) {
        return background(scheme, true);
    }
    return mix(background(scheme, false), background(scheme, true), t);
}

void GlassButtonStyle::paintBackground(QPainter& painter, const QRectF& rect, ColorScheme scheme,
                                       qreal pressProgress, const Metrics& metrics) const {
    const qreal radius = metrics.scaled(cornerRadius);
    const QColor plate = background(scheme, pressProgress);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Released quiet and dashed buttons have a clear plate, so there is nothing to fill; the
    // dashed border is still drawn.
    if (plate.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(plate);
        painter.drawPath(ContinuousRoundedRect::path(rect, radius));
    }
    if (hasDashedBorder()) {
        const qreal width = metrics.scaled(dashLineWidth);
        QPen pen(Theme::hairline(scheme), width);
        // QPen multiplies the pattern by its width, so the dashes grow with the zoom: a pen 2
        // pixels wide repeats every 14 pixels, (4 + 3) * 2.
        pen.setDashPattern({dashLength, dashGap}); // in line widths, so in points
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen);
        painter.drawPath(ContinuousRoundedRect::innerStrokePath(rect, radius, width));
    }
    painter.restore();
}

} // namespace velmo::app
