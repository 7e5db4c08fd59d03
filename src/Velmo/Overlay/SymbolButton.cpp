/*
 * Draws a square button that is only a symbol, sized from its points and padding through one
 * Metrics value. sizeHint and paintEvent scale the same padding, so the symbol fills what the
 * margin leaves. A change of scale has to come in through setMetrics, which refreshes both.
 */
#include "Overlay/SymbolButton.h"

#include "Components/PlainToolTip.h"
#include "Components/SchemePalette.h"
#include "Components/SymbolImage.h"
#include "Components/Theme.h"

#include <QPainter>
#include <cmath>

namespace velmo::app {

SymbolButton::SymbolButton(const QString& symbol, qreal points, qreal padding, const QString& help,
                           QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), points_(points), padding_(padding) {
    // Without a focus policy, a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setToolTip(plainToolTip(help));
    setAccessibleName(help);
}

void SymbolButton::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    updateGeometry();
    update();
}

QSize SymbolButton::sizeHint() const {
    // The padding counts on both sides: 11 points with a padding of 4 scale 19, rounded up to
    // whole pixels.
    const int side = int(std::ceil(metrics_.scaled(points_ + 2 * padding_)));
    return {side, side};
}

void SymbolButton::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    const QColor ink = (isDown() ? Theme::primary() : Theme::secondary()).resolved(scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = metrics_.scaled(padding_);
    SymbolImage::paint(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), symbol_, ink);
}

} // namespace velmo::app
