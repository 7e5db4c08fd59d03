/*
 * Sizes and draws a button whose label is a single symbol, reporting a label frame to the base
 * class and painting the symbol centred in the rectangle it is handed.
 */
#include "Components/IconButton.h"

#include "Components/SymbolImage.h"

namespace velmo::app {

IconButton::IconButton(const QString& symbol, const QString& help, GlassButtonStyle::Kind kind, qreal size,
                       QWidget* parent)
    : GlassButton(kind, size, parent) {
    setSymbolPoints(symbolFontPoints);
    setSymbol(symbol);
    setHelp(help);
}

QSizeF IconButton::labelSize() const {
    const qreal size = buttonStyle().height();
    // A 28 point button leaves 28 − 20 = 8 points of width; one of 16 would give −4, so the width
    // is held at zero.
    return metrics().scaled(QSizeF(std::max<qreal>(0, size - 2 * GlassButtonStyle::horizontalPadding), size));
}

void IconButton::paintLabel(QPainter& painter, const QRectF& rect, const QColor& ink) const {
    // The symbol is wider than a small button's label frame; it overflows into the padding.
    const qreal side = metrics().scaled(SymbolImage::sideForFont(symbolPoints()));
    SymbolImage::paint(painter,
                       QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side),
                       symbol(), ink);
}

} // namespace velmo::app
