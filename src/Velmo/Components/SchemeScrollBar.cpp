/*
 * Keeps a vertical scroll bar's metrics and works out its two handle colours; measuring and
 * drawing happen in the shared style, which asks the bar for these values.
 */
#include "Components/SchemeScrollBar.h"

#include "Components/SchemePalette.h"
#include "Components/SchemeScrollBarStyle.h"
#include "Components/Theme.h"

namespace velmo::app {

namespace {

// One style serves every bar; it reads each bar's metrics and colours when asked.
SchemeScrollBarStyle& sharedStyle() {
    // QWidget::setStyle() takes no ownership, and this style is never deleted, so it outlives
    // every bar that points to it.
    static auto* style = new SchemeScrollBarStyle;
    return *style;
}

} // namespace

SchemeScrollBar::SchemeScrollBar(const Metrics& metrics, QWidget* parent)
    : QScrollBar(Qt::Vertical, parent), metrics_(metrics) {
    setStyle(&sharedStyle());
}

void SchemeScrollBar::setMetrics(const Metrics& metrics) {
    if (metrics == metrics_) {
        return;
    }
    metrics_ = metrics;
    updateGeometry();
    update();
}

QColor SchemeScrollBar::handleColor() const {
    return Theme::secondary().withOpacity(handleOpacity).resolved(SchemePalette::schemeOf(this));
}

QColor SchemeScrollBar::pressedHandleColor() const {
    return Theme::secondary().withOpacity(pressedHandleOpacity).resolved(SchemePalette::schemeOf(this));
}

} // namespace velmo::app
