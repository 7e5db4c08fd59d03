/*
 * Renders bundled SVG symbols as single-colour pixmaps and keeps them in Qt's global pixmap cache.
 * paint() turns a box into a side and a device pixel ratio, and pixmap() answers from the cache or
 * rasterises the SVG. A null pixmap signals failure, and paint() then draws nothing.
 */
#include "Components/SymbolImage.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <cmath>

namespace velmo::app {

namespace {

QString resourcePath(const QString& name) {
    return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
}

} // namespace

bool SymbolImage::exists(const QString& name) {
    return !name.isEmpty() && QFile::exists(resourcePath(name));
}

QPixmap SymbolImage::pixmap(const QString& name, qreal side, const QColor& tint, qreal devicePixelRatio) {
    const int pixels = std::max(1, int(std::lround(side * devicePixelRatio)));
    // The key holds the size in device pixels, not the ratio: side 16 at ratio 2 and side 32 at
    // ratio 1 share one 32-pixel entry, so the ratio is set on each returned copy.
    const QString key = QStringLiteral("velmo.symbol:%1:%2:%3")
                            .arg(name)
                            .arg(pixels)
                            .arg(tint.rgba(), 8, 16, QLatin1Char('0'));
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) {
        cached.setDevicePixelRatio(devicePixelRatio);
        return cached;
    }
    if (!exists(name)) {
        return {};
    }
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid()) {
        return {};
    }
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would show around the drawing.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is moved from.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        // The drawing's coverage, in the tint.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint);
    }
    QPixmap result = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, result);
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

void SymbolImage::paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& tint) {
    const qreal side = std::min(box.width(), box.height());
    if (side <= 0) {
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap image = pixmap(name, side, tint, ratio);
    if (image.isNull()) {
        return;
    }
    // Whole device pixels, so the symbol stays sharp.
    const QSizeF size = QSizeF(image.size()) / ratio;
    // At ratio 2 a left edge of 6.3 becomes round(12.6) / 2 = 6.5.
    const qreal x = std::round((box.center().x() - size.width() / 2) * ratio) / ratio;
    const qreal y = std::round((box.center().y() - size.height() / 2) * ratio) / ratio;
    painter.drawPixmap(QPointF(x, y), image);
}

} // namespace velmo::app
