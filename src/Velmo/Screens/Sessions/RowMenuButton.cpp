/*
 * Draws a small square tool button by hand: a faint rounded backdrop while the pointer is over it
 * or it is held down, then a centred symbol in the primary colour.
 */
#include "Screens/Sessions/RowMenuButton.h"

#include "Components/SchemePalette.h"
#include "Components/SymbolImage.h"
#include "Components/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace velmo::app {

namespace {

constexpr qreal symbolFontPoints = 13;

} // namespace

RowMenuButton::RowMenuButton(QWidget* parent) : QToolButton(parent) {
    setAccessibleName(QStringLiteral("Session actions"));
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(side, side);
}

// The base class's painting is not called, so the style adds no frame or arrow of its own. Colours
// are resolved against the scheme on each paint, so a repaint is enough after a scheme change.
void RowMenuButton::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), 5, 5);
        painter.fillPath(background, withOpacity(Theme::secondary().resolved(scheme), 0.14));
    }
    const qreal symbol = SymbolImage::sideForFont(symbolFontPoints);
    SymbolImage::paint(painter, QRectF((width() - symbol) / 2, (height() - symbol) / 2, symbol, symbol),
                       QStringLiteral("ellipsis"), Theme::primary().resolved(scheme));
}

} // namespace velmo::app
