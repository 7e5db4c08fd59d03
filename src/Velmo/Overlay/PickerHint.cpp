/*
 * Measures and paints the hint's text with one and the same font, so the capsule fits the words.
 */
#include "Overlay/PickerHint.h"

#include "Components/ContinuousRoundedRect.h"
#include "Components/Metrics.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace velmo::app {

PickerHint::PickerHint(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    // Lets hover and clicks reach the cells under the hint.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize PickerHint::sizeHint() const {
    const QFontMetricsF metrics(Metrics().font(fontPoints, QFont::Medium));
    // Rounded up, since a fraction cut off could clip the text.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text_) + 2 * paddingX)),
                 int(std::ceil(metrics.height() + 2 * paddingY)));
}

void PickerHint::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, qRound(0.55 * 255)));
    // A radius of half the height makes the ends round.
    painter.drawPath(ContinuousRoundedRect::path(area, area.height() / 2));
    painter.setPen(Qt::white);
    painter.setFont(Metrics().font(fontPoints, QFont::Medium));
    painter.drawText(area, Qt::AlignCenter, text_);
}

} // namespace velmo::app
