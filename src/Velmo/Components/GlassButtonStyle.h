#pragma once

#include "Components/ColorScheme.h"
#include "Components/Metrics.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace velmo::app {

// The look of the kit's buttons: a rounded glass plate behind the label whose colours depend on
// the kind, the scheme and whether the button is pressed. Sizes are in points.
class GlassButtonStyle {
public:
    enum class Kind { filled, quiet, accent, danger, dashed };

    static constexpr qreal fontPoints = 12.5;
    static constexpr qreal horizontalPadding = 10;
    static constexpr qreal cornerRadius = 10;
    static constexpr qreal disabledOpacity = 0.45;
    static constexpr qreal dashLineWidth = 1;
    static constexpr qreal dashLength = 4;
    static constexpr qreal dashGap = 3;

    GlassButtonStyle(Kind kind, qreal height) : kind_(kind), height_(height) {}

    Kind kind() const { return kind_; }
    qreal height() const { return height_; }

    QColor foreground(ColorScheme scheme) const;
    QColor background(ColorScheme scheme, bool pressed) const;
    // Between the released (0) and the pressed (1) background, while the press animates.
    QColor background(ColorScheme scheme, qreal pressProgress) const;
    bool hasDashedBorder() const { return kind_ == Kind::dashed; }
    qreal opacity(bool enabled) const { return enabled ? 1.0 : disabledOpacity; }

    // The whole button around a label of `label` points: padded at the sides, exactly `height` high.
    QSizeF size(QSizeF label) const { return {label.width() + 2 * horizontalPadding, height_}; }

    // The plate (and, for `dashed`, its border) in `rect`, in pixels at `metrics`.
    void paintBackground(QPainter& painter, const QRectF& rect, ColorScheme scheme, qreal pressProgress,
                         const Metrics& metrics) const;

    bool operator==(const GlassButtonStyle&) const = default;

private:
    Kind kind_;
    qreal height_;
};

} // namespace velmo::app
