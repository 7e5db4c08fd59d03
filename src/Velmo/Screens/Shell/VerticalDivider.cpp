/*
 * Paints a strip fixed at one pixel wide, laying the window background under the separator colour
 * so that any transparency in the separator blends with the window's colour.
 */
#include "Screens/Shell/VerticalDivider.h"

#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QPainter>

namespace velmo::app {

VerticalDivider::VerticalDivider(QWidget* parent) : QWidget(parent) {
    setFixedWidth(1);
}

void VerticalDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    painter.fillRect(rect(), Theme::windowBackground().resolved(scheme));
    painter.fillRect(rect(), Theme::separator().resolved(scheme));
}

} // namespace velmo::app
