/*
 * Paints a short text on a tinted capsule and sizes the widget to fit it. Text and metrics change
 * the size, so their setters ask for a new layout as well as a repaint; a colour needs only the
 * repaint.
 */
#include "Components/Badge.h"

#include "Components/SchemePalette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace velmo::app {

namespace {

constexpr qreal horizontalPadding = 7;
constexpr qreal verticalPadding = 2.5;
constexpr qreal tintOpacity = 0.14;

} // namespace

Badge::Badge(const QString& text, const Color& color, QWidget* parent)
    : QWidget(parent), text_(text), color_(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The text is painted by hand, so assistive tools learn it only through the accessible name;
    // setText() keeps the two equal.
    setAccessibleName(text_);
}

void Badge::setText(const QString& text) {
    text_ = text;
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void Badge::setColor(const Color& color) {
    color_ = color;
    update();
}

void Badge::setMetrics(const Metrics& metrics) {
    metrics_ = metrics;
    updateGeometry();
    update();
}

QFont Badge::badgeFont() const {
    return metrics_.font(fontPoints, QFont::DemiBold);
}

QSize Badge::sizeHint() const {
    const QFontMetricsF font(badgeFont());
    // Rounded up so that no part is cut off: a text 40.2 wide with 7 scaled padding on each side
    // gives 54.2, thus 55.
    return {int(std::ceil(font.horizontalAdvance(text_) + 2 * metrics_.scaled(horizontalPadding))),
            int(std::ceil(font.height() + 2 * metrics_.scaled(verticalPadding)))};
}

QSize Badge::minimumSizeHint() const {
    return sizeHint();
}

void Badge::paintEvent(QPaintEvent*) {
    // Resolved at each paint, so a changed scheme shows at the next one.
    const QColor color = color_.resolved(SchemePalette::schemeOf(this));
    const QRectF box(rect());
    const qreal radius = box.height() / 2;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(color, tintOpacity));
    painter.drawRoundedRect(box, radius, radius);
    painter.setPen(color);
    painter.setFont(badgeFont());
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text_);
}

} // namespace velmo::app
