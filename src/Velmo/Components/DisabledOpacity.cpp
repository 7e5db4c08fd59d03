/*
 * Keeps a disabled widget faded through a QGraphicsOpacityEffect, made on demand, reused on later
 * calls and removed on enabling.
 */
#include "Components/DisabledOpacity.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace velmo::app {

void DisabledOpacity::follow(QWidget* widget, double opacity) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (widget->isEnabled()) {
        if (effect) {
            // A widget owns its effect, so setting null also deletes it.
            widget->setGraphicsEffect(nullptr);
        }
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

} // namespace velmo::app
