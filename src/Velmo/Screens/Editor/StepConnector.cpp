/*
 * Paints a fixed bar, 2 by 22, in one of two colours from a single flag that starts as false;
 * setReached repaints only if the flag changes, so repeated calls cost nothing.
 */
#include "Screens/Editor/StepConnector.h"

#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QPainter>

namespace velmo::app {

StepConnector::StepConnector(QWidget* parent) : QWidget(parent) {
    setFixedSize(2, 22);
}

void StepConnector::setReached(bool reached) {
    if (reached_ == reached)
        return;
    reached_ = reached;
    update();
}

void StepConnector::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    QPainter painter(this);
    painter.fillRect(rect(), reached_ ? Theme::accent().resolved(scheme)
                                      : Theme::secondary().withOpacity(0.3).resolved(scheme));
}

} // namespace velmo::app
