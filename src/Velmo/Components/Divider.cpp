/*
 * Paints a separator line that stretches with its layout, looking up the colour for the current
 * scheme at each paint.
 */
#include "Components/Divider.h"

#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QPainter>

namespace velmo::app {

Divider::Divider(qreal opacity, QWidget* parent) : QWidget(parent), opacity_(opacity) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize Divider::sizeHint() const {
    return {1, 1};
}

QSize Divider::minimumSizeHint() const {
    // Zero width lets a layout squeeze the line sideways without losing its height.
    return {0, 1};
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(),
                     withOpacity(Theme::separator().resolved(SchemePalette::schemeOf(this)), opacity_));
}

} // namespace velmo::app
