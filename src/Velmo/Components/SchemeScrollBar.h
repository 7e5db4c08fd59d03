#pragma once

#include "Components/Metrics.h"

#include <QScrollBar>

namespace velmo::app {

// A vertical scroll bar for glass surfaces: no groove or arrows of its own, only a rounded handle
// in the secondary colour of the scheme its palette stands for, so it follows the surface's theme
// rather than the style's default look. Sized by the metrics (the overlay's zoom).
class SchemeScrollBar : public QScrollBar {
    Q_OBJECT

public:
    static constexpr qreal width = 10;
    static constexpr qreal handleWidth = 6;
    static constexpr qreal minimumHandleLength = 24;
    static constexpr qreal handleOpacity = 0.45;
    static constexpr qreal pressedHandleOpacity = 0.7;

    explicit SchemeScrollBar(const Metrics& metrics = Metrics(), QWidget* parent = nullptr);

    const Metrics& metrics() const { return metrics_; }
    void setMetrics(const Metrics& metrics);
    // The handle's colours in the scheme of the bar's palette.
    QColor handleColor() const;
    QColor pressedHandleColor() const;

private:
    Metrics metrics_;
};

} // namespace velmo::app
