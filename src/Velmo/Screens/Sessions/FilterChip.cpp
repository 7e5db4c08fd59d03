/*
 * Draws a filter chip as a capsule whose fill, font weight and text colour follow the button's
 * checked state. A click still emits the button's signals but does not change that state, so the
 * owner has to call setSelected() in response.
 */
#include "Screens/Sessions/FilterChip.h"

#include "Components/Metrics.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace velmo::app {

namespace {

constexpr int padding = 11;
constexpr qreal fontPoints = 12;

} // namespace

FilterChip::FilterChip(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FilterChip::setSelected(bool selected) {
    setChecked(selected);
    updateGeometry();
}

QFont FilterChip::chipFont() const {
    return Metrics().font(fontPoints, isChecked() ? QFont::DemiBold : QFont::Normal);
}

QSize FilterChip::sizeHint() const {
    // Wide enough for the heavier face, so selecting a chip does not move its neighbours.
    const QFontMetrics metrics(Metrics().font(fontPoints, QFont::DemiBold));
    return {padding * 2 + metrics.horizontalAdvance(text()), height};
}

void FilterChip::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // A radius of half the height, 13, rounds the ends into full half circles.
    capsule.addRoundedRect(QRectF(rect()), height / 2.0, height / 2.0);
    painter.fillPath(capsule, isChecked() ? Theme::accent().resolved(scheme)
                                          : withOpacity(Theme::secondary().resolved(scheme), 0.14));
    painter.setFont(chipFont());
    painter.setPen(isChecked() ? QColor(Qt::white) : Theme::primary().resolved(scheme));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace velmo::app
