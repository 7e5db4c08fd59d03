/*
 * Draws a flat text button with a chevron in front. Size and painting both derive from the same
 * symbol side, spacing and font, so a change to one has to be matched in the other or the text is
 * cut off.
 */
#include "Screens/Review/BackLink.h"

#include "Components/Metrics.h"
#include "Components/SchemePalette.h"
#include "Components/SymbolImage.h"
#include "Components/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace velmo::app {

BackLink::BackLink(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setFont(Metrics().font(points));
    setCursor(Qt::PointingHandCursor);
    // Reachable with Tab, but a click does not take the focus.
    setFocusPolicy(Qt::TabFocus);
}

QSize BackLink::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Rounded up so that no fraction is clipped: a 14 wide symbol, the spacing of 3 and 40.2 of
    // text give 58.
    const qreal symbol = SymbolImage::sideForFont(points);
    return {int(std::ceil(symbol + spacing + metrics.horizontalAdvance(text()))),
            int(std::ceil(std::max(symbol, metrics.height())))};
}

void BackLink::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    const QColor ink = (isDown() ? Theme::primary() : Theme::secondary()).resolved(scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal symbol = SymbolImage::sideForFont(points);
    // Centres the symbol vertically, whatever height the layout gives.
    SymbolImage::paint(painter, QRectF(0, (height() - symbol) / 2, symbol, symbol),
                       QStringLiteral("chevron.left"), ink);
    painter.setFont(font());
    painter.setPen(ink);
    const qreal x = symbol + spacing;
    painter.drawText(QRectF(x, 0, width() - x, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

} // namespace velmo::app
