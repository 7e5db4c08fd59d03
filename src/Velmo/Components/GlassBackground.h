#pragma once

#include "Components/ColorScheme.h"
#include "Components/Metrics.h"

#include <QImage>
#include <QWidget>

namespace velmo::app {

// The translucent glass panel the overlay's pieces lie on: a rounded rectangle in the scheme's
// glass colour at a percentage of opacity, with a hairline inside its border. As a widget it is
// the backdrop of whatever is laid out in it, and keeps a picture of itself so that repainting a
// part of it (beneath a child that animates) only copies that part.
class GlassBackground : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal hairlineWidth = 0.75;

    explicit GlassBackground(int opacity, qreal radius, QWidget* parent = nullptr);

    int opacity() const { return opacity_; }
    void setOpacity(int percent);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    void setMetrics(const Metrics& metrics);

    // Paints the panel into `rect` (radius and hairline in painter units).
    static void paint(QPainter& painter, const QRectF& rect, ColorScheme scheme, int opacity, qreal radius,
                      qreal hairline = hairlineWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the panel's picture depends on.
    struct Look {
        QSize size;
        qreal pixelRatio = 0;
        ColorScheme scheme = ColorScheme::light;
        QRgb glass = 0;
        QRgb hairlineColor = 0;
        int opacity = 0;
        qreal radius = 0;
        qreal hairline = 0;
        bool operator==(const Look&) const = default;
    };

    int opacity_;
    qreal radius_;
    Metrics metrics_;
    // The picture's look, and the last paint's.
    Look look_;
    Look lastLook_;
    QImage picture_;
};

} // namespace velmo::app
