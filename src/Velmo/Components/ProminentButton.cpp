/*
 * Paints a filled button itself, while QPushButton still handles clicks, focus and the pressed
 * state. The control size picks a row of dimensions in points and the metrics scale it; font, size
 * hint and painting share that row, so text is measured in the font it is drawn with. A change of
 * size or metrics has to set the font again and notify the layout, while a new tint needs only a
 * repaint.
 */
#include "Components/ProminentButton.h"

#include "Components/ContinuousRoundedRect.h"
#include "Components/DisabledOpacity.h"
#include "Components/SchemePalette.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace velmo::app {

namespace {

constexpr qreal disabledOpacity = 0.45;
constexpr qreal pressedOpacity = 0.8;

} // namespace

ProminentButton::ProminentButton(const QString& text, const Color& tint, Size size, QWidget* parent)
    : QPushButton(text, parent), tint_(tint), size_(size) {
    setFont(buttonFont());
}

void ProminentButton::setTint(const Color& tint) {
    tint_ = tint;
    update();
}

void ProminentButton::setControlSize(Size size) {
    size_ = size;
    setFont(buttonFont());
    updateGeometry();
}

void ProminentButton::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    setFont(buttonFont());
    updateGeometry();
}

// Regular leaves the switch and shares the final return with any value outside the enum.
ProminentButton::Dimensions ProminentButton::dimensions() const {
    switch (size_) {
    case Size::small:
        return {20, 11, 8, 5};
    case Size::regular:
        break;
    case Size::large:
        return {28, 13, 14, 7};
    }
    return {24, 13, 12, 6};
}

QFont ProminentButton::buttonFont() const {
    return metrics_.font(dimensions().fontPoints, QFont::Medium);
}

QSize ProminentButton::sizeHint() const {
    const Dimensions d = dimensions();
    const qreal textWidth = QFontMetricsF(buttonFont()).horizontalAdvance(text());
    // Padding counts on both sides: at zoom 1 a regular button with text 50.3 wide needs 50.3 + 24
    // = 74.3, so it is 75 wide and 24 high.
    return {int(std::ceil(textWidth + 2 * metrics_.scaled(d.padding))), metrics_.pixels(d.height)};
}

QSize ProminentButton::minimumSizeHint() const {
    // The label is drawn on one line without eliding, so a narrower button would cut it off.
    return sizeHint();
}

void ProminentButton::paintEvent(QPaintEvent*) {
    const Dimensions d = dimensions();
    // Resolved at each paint, so no stored colour has to be refreshed when the scheme changes.
    const QColor tint = tint_.resolved(SchemePalette::schemeOf(this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? withOpacity(tint, pressedOpacity) : tint);
    painter.drawPath(ContinuousRoundedRect::path(QRectF(rect()), metrics_.scaled(d.radius)));
    painter.setPen(Qt::white);
    painter.setFont(buttonFont());
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void ProminentButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        DisabledOpacity::follow(this, disabledOpacity);
    }
}

} // namespace velmo::app
