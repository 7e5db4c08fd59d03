#pragma once

#include <QFont>
#include <QSizeF>

namespace velmo::app {

// Sizes and fonts of the kit, given in points and multiplied by the zoom: the overlay scales
// as a whole (Qt widgets cannot scale a subtree), the main window keeps zoom 1. Fonts are set by
// pixel size, one point being one logical pixel, so the screen's DPI never changes a layout.
class Metrics {
public:
    explicit Metrics(double zoom = 1.0);

    double zoom() const { return zoom_; }

    qreal scaled(qreal points) const { return points * zoom_; }
    QSizeF scaled(QSizeF points) const { return points * zoom_; }
    // Whole pixels, for widget geometry.
    int pixels(qreal points) const;

    // The system font at `points` and `weight`.
    QFont font(qreal points, QFont::Weight weight = QFont::Normal) const;
    // The system's fixed-pitch font at `points` and `weight`.
    QFont monospacedFont(qreal points, QFont::Weight weight = QFont::Normal) const;

    bool operator==(const Metrics&) const = default;

private:
    double zoom_;
};

} // namespace velmo::app
