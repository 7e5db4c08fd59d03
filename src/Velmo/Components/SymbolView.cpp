/*
 * Shows one symbol, centred, over an optional tile. Font size, frame and tile radius are kept in
 * points, and metrics_ scales them whenever the size hint or the painting needs them. Setters that
 * affect the size hint also call updateGeometry(), while the others only repaint.
 */
#include "Components/SymbolView.h"

#include "Components/ContinuousRoundedRect.h"
#include "Components/SchemePalette.h"
#include "Components/SymbolImage.h"

#include <QPainter>
#include <cmath>

namespace velmo::app {

SymbolView::SymbolView(const QString& symbol, qreal fontPoints, const Color& color, QWidget* parent)
    : QWidget(parent), symbol_(symbol), fontPoints_(fontPoints), color_(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    update();
}

void SymbolView::setColor(const Color& color) {
    color_ = color;
    update();
}

void SymbolView::setFrameSize(const QSizeF& points) {
    frame_ = points;
    updateGeometry();
    update();
}

void SymbolView::setTile(const Color& fill, qreal radius) {
    tile_ = Tile{fill, radius};
    update();
}

void SymbolView::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    updateGeometry();
    update();
}

QSize SymbolView::sizeHint() const {
    const qreal side = SymbolImage::sideForFont(fontPoints_);
    const QSizeF points = frame_.value_or(QSizeF(side, side));
    const QSizeF pixels = metrics_.scaled(points);
    // Rounds up so that the frame fits; the small subtraction keeps a scaled 16.0000000001 at 16,
    // where a plain ceil would ask for 17.
    return {int(std::ceil(pixels.width() - 1e-6)), int(std::ceil(pixels.height() - 1e-6))};
}

void SymbolView::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tile has to come first, since the symbol is drawn over it.
    if (tile_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tile_->fill.resolved(scheme));
        painter.drawPath(ContinuousRoundedRect::path(QRectF(rect()), metrics_.scaled(tile_->radius)));
    }
    // The symbol's side comes from the font size alone, so the frame does not stretch it.
    const qreal side = metrics_.scaled(SymbolImage::sideForFont(fontPoints_));
    const QPointF centre = QRectF(rect()).center();
    SymbolImage::paint(painter, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), symbol_,
                       color_.resolved(scheme));
}

} // namespace velmo::app
