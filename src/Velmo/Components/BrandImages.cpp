/*
 * Renders the brand artwork into square transparent images and bundles them into icons. Both icon
 * builders walk the same size list and draw each size afresh from vectors instead of shrinking one
 * large picture. The coloured mark is handed to BrandMark::paint, while the glyph is drawn here,
 * on its own small grid.
 */
#include "Components/BrandImages.h"

#include "Components/BrandMark.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velmo::app {

namespace {

constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr qreal glyphGrid = 18;

QImage transparentImage(int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QImage BrandImages::markImage(int pixels) {
    QImage image = transparentImage(pixels);
    QPainter painter(&image);
    // Of the icon sizes, 16 falls below the threshold of 20 and loses the fine detail; 22 and up
    // keep it.
    BrandMark::paint(painter, QRectF(0, 0, pixels, pixels), pixels >= BrandMark::detailSize);
    return image;
}

QImage BrandImages::glyphImage(int pixels, const QColor& color) {
    QImage image = transparentImage(pixels);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates and pen widths are in grid units: at 36 pixels the scale is 2, so
    // the 1.6 pen comes out 3.2 pixels wide.
    painter.scale(pixels / glyphGrid, pixels / glyphGrid);

    // The bubble's outline.
    painter.setPen(QPen(color, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(2, 3, 14, 10), 3.2, 3.2);

    // Its tail.
    QPainterPath tail(QPointF(5, 12.2));
    tail.lineTo(4.4, 16);
    tail.lineTo(8.6, 12.2);
    tail.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(tail);

    // The smile.
    QPainterPath smile(QPointF(6.2, 8.2));
    smile.cubicTo(QPointF(7.6, 10.4), QPointF(10.4, 10.4), QPointF(11.8, 8.2));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(smile);
    return image;
}

QIcon BrandImages::menuBarIcon() {
    QIcon icon;
    for (const int pixels : iconSizes) {
        icon.addPixmap(QPixmap::fromImage(markImage(pixels)));
    }
    return icon;
}

QIcon BrandImages::symbolicMenuBarIcon() {
    QIcon icon;
    for (const int pixels : iconSizes) {
        icon.addPixmap(QPixmap::fromImage(glyphImage(pixels, Qt::white)));
    }
    return icon;
}

} // namespace velmo::app
