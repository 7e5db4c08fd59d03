/*
 * Turns sizes in points into zoomed pixel sizes and fonts; a zoom that is zero, negative or NaN
 * falls back to 1.
 */
#include "Components/Metrics.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <cmath>

namespace velmo::app {

namespace {

QFont sized(QFont font, qreal pixels, QFont::Weight weight) {
    // Qt does not accept a pixel size of 0, so 0.4 points at zoom 1, which rounds to 0, becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setWeight(weight);
    return font;
}

} // namespace

Metrics::Metrics(double zoom) : zoom_(zoom > 0 ? zoom : 1.0) {}

int Metrics::pixels(qreal points) const {
    return int(std::lround(points * zoom_));
}

QFont Metrics::font(qreal points, QFont::Weight weight) const {
    return sized(QGuiApplication::font(), scaled(points), weight);
}

QFont Metrics::monospacedFont(qreal points, QFont::Weight weight) const {
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), scaled(points), weight);
}

} // namespace velmo::app
