/*
 * Paints a made-up desktop from nothing but the widget's current size. The gradient fills the
 * whole area, and two equal tiles above a full-width bar share the space inside a fixed margin. No
 * layout is stored, so each paint works it out again and a resize needs no extra handling.
 */
#include "Diagnostics/DesktopBackdrop.h"

#include "Components/ContinuousRoundedRect.h"
#include "Components/SymbolImage.h"

#include <QLinearGradient>
#include <QPainter>

namespace velmo::app {

namespace {

constexpr qreal inset = 60;
constexpr qreal spacing = 14;
constexpr qreal barHeight = 54;
constexpr qreal symbolSize = 90;

QColor black(qreal opacity) {
    return QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity));
}

} // namespace

DesktopBackdrop::DesktopBackdrop(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void DesktopBackdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QLinearGradient wallpaper(bounds.topLeft(), bounds.bottomRight());
    wallpaper.setColorAt(0, QColor::fromRgbF(0.16f, 0.24f, 0.42f));
    wallpaper.setColorAt(0.5, QColor::fromRgbF(0.42f, 0.30f, 0.52f));
    wallpaper.setColorAt(1, QColor::fromRgbF(0.86f, 0.56f, 0.42f));
    painter.fillRect(bounds, wallpaper);

    const QRectF stack = bounds.adjusted(inset, inset, -inset, -inset);
    // Without this check the tiles would get a zero or negative size. A height of 188 leaves 188 -
    // 120 = 68, exactly the bar plus the gap, so only the gradient is painted.
    if (stack.width() <= spacing || stack.height() <= barHeight + spacing) {
        return;
    }
    // At 1280 × 800 the inner area is 1160 × 680, which gives tiles of 573 × 612. The second one
    // starts at 60 + 573 + 14 = 647.
    const qreal tileWidth = (stack.width() - spacing) / 2;
    const qreal tileHeight = stack.height() - barHeight - spacing;
    const QColor symbolTint = QColor::fromRgbF(1, 1, 1, 0.35f);
    for (int tile = 0; tile < 2; ++tile) {
        const QRectF box(stack.left() + tile * (tileWidth + spacing), stack.top(), tileWidth, tileHeight);
        painter.fillPath(ContinuousRoundedRect::path(box, 14), black(0.28));
        // The symbol keeps its fixed size whatever the tile's, so only its centre follows the
        // layout.
        const QRectF symbol(box.center() - QPointF(symbolSize / 2, symbolSize / 2),
                            QSizeF(symbolSize, symbolSize));
        SymbolImage::paint(painter, symbol, QStringLiteral("person.crop.circle.fill"), symbolTint);
    }
    // For a QRectF, bottom() is exactly top plus height, without the one-pixel difference of
    // QRect, so the bar ends right on the margin.
    const QRectF bar(stack.left(), stack.bottom() - barHeight, stack.width(), barHeight);
    painter.fillPath(ContinuousRoundedRect::path(bar, 10), black(0.30));
}

} // namespace velmo::app
