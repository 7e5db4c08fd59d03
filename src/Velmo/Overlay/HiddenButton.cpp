/*
 * Keeps a round button in step with the session's state and the overlay's settings, and ends
 * hiding on a click. The constructor connects the change signals to three update methods, then
 * calls all three itself, because the signals only report later changes. A click needs a left
 * press and a left release that both fall inside the circle; only then is the session told to stop
 * being hidden.
 */
#include "Overlay/HiddenButton.h"

#include "Components/ListeningPulse.h"
#include "Components/PieceFrames.h"
#include "Components/PlainToolTip.h"
#include "Components/SymbolView.h"
#include "Components/Theme.h"
#include "Live/LiveSession.h"
#include "Overlay/OverlayContext.h"
#include "Services/HotkeyAction.h"
#include "Settings/AppSettings.h"

#include <QLineF>
#include <QMouseEvent>
#include <algorithm>

namespace velmo::app {

HiddenButton::HiddenButton(core::LiveSession& live, const OverlayContext& context, QWidget* parent)
    : GlassBackground(0, diameter / 2, parent), live_(live), context_(context) {
    PieceFrames::reportsPieceFrame(this);
    setAccessibleName(QStringLiteral("Show TalkZaffo"));
    setCursor(Qt::PointingHandCursor);

    pulse_ = new ListeningPulse(live.isTranscribing(), Theme::live(), 11, this);
    badge_ = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 10, Theme::danger(), this);
    // Mouse events pass through both children, so a press on the pulse or the badge reaches this
    // button's own handlers.
    badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    pulse_->setAttribute(Qt::WA_TransparentForMouseEvents);

    const core::LiveState& state = live.state();
    connect(&state, &core::LiveState::microphoneChanged, this, &HiddenButton::refresh);
    connect(&state, &core::LiveState::systemAudioChanged, this, &HiddenButton::refresh);
    connect(&context, &OverlayContext::metricsChanged, this, &HiddenButton::applyMetrics);
    connect(&context, &OverlayContext::shortcutsChanged, this, &HiddenButton::refresh);
    connect(&context.settings(), &core::AppSettings::overlayOpacityChanged, this,
            &HiddenButton::applyOpacity);
    applyOpacity();
    applyMetrics();
    refresh();
}

void HiddenButton::applyOpacity() {
    // 60 is the floor: a setting of 20 gives 60, while 85 stays 85.
    setOpacity(std::max(int(context_.settings().overlayOpacity()), 60));
}

void HiddenButton::applyMetrics() {
    const Metrics& metrics = context_.metrics();
    setMetrics(metrics);
    // The size is fixed before the children are placed, since their positions are computed from
    // width() and height().
    setFixedSize(metrics.pixels(diameter), metrics.pixels(diameter));
    pulse_->setMetrics(metrics);
    const QSize pulseSize = pulse_->sizeHint();
    pulse_->setGeometry((width() - pulseSize.width()) / 2, (height() - pulseSize.height()) / 2,
                        pulseSize.width(), pulseSize.height());
    // The badge sits in the top trailing corner, moved 6 points in and down.
    badge_->setMetrics(metrics);
    const QSize badgeSize = badge_->sizeHint();
    badge_->setGeometry(width() - badgeSize.width() - metrics.pixels(6), metrics.pixels(6), badgeSize.width(),
                        badgeSize.height());
}

void HiddenButton::refresh() {
    const core::LiveState& state = live_.state();
    // A microphone error takes precedence; the system audio is asked only when the microphone has
    // none. The error then replaces the help text in the tooltip.
    auto problem = state.microphone().errorText();
    if (!problem) {
        problem = state.systemAudio().errorText();
    }
    badge_->setVisible(problem.has_value());
    const QString keys = context_.keysOf(HotkeyAction::toggleHidden);
    const QString help =
        keys.isEmpty() ? QStringLiteral("Show TalkZaffo") : QStringLiteral("Show TalkZaffo (%1)").arg(keys);
    setToolTip(plainToolTip(problem.value_or(help)));
    pulse_->setActive(live_.isTranscribing());
}

// Compares the distance from the centre with half the width, so the widget's square corners do not
// count: at 42 pixels wide the radius is 21, and the corner (0, 0) is about 29.7 away.
bool HiddenButton::isInCircle(QPointF point) const {
    return QLineF(point, QRectF(rect()).center()).length() <= width() / 2.0;
}

void HiddenButton::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton && isInCircle(event->position());
    // A press that does not count is left unaccepted, so Qt offers it to the parent widget.
    event->setAccepted(pressed_);
}

void HiddenButton::mouseReleaseEvent(QMouseEvent* event) {
    if (pressed_ && event->button() == Qt::LeftButton && isInCircle(event->position())) {
        live_.setHidden(false);
    }
    pressed_ = false;
}

} // namespace velmo::app
