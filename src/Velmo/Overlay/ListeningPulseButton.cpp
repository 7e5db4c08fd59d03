/*
 * Uses a pulse as a button's label: the active state goes straight to the pulse, while metrics go
 * to both pulse and button so that they scale together.
 */
#include "Overlay/ListeningPulseButton.h"

#include "Components/ListeningPulse.h"
#include "Components/Theme.h"

namespace velmo::app {

ListeningPulseButton::ListeningPulseButton(bool active, qreal height, const QString& help, QWidget* parent)
    : GlassButton(GlassButtonStyle::Kind::quiet, height, parent),
      pulse_(new ListeningPulse(active, Theme::live(), dotSize)) {
    setContent(pulse_);
    setHelp(help);
}

void ListeningPulseButton::setActive(bool active) {
    pulse_->setActive(active);
}

void ListeningPulseButton::setMetrics(const Metrics& metrics) {
    pulse_->setMetrics(metrics);
    GlassButton::setMetrics(metrics);
}

// Takes the constant width and the style's height, not the pulse's own size, before scaling.
QSizeF ListeningPulseButton::labelSize() const {
    return metrics().scaled(QSizeF(frameWidth, buttonStyle().height()));
}

} // namespace velmo::app
