/*
 * Runs a piece's fades on a single animation, whose value drives both opacity and scale. The
 * leaving flag tells the two directions apart: it decides whether setShown() has anything to do
 * and whether finish() hides the piece. A fade reversed midway starts from the current value, so
 * nothing jumps.
 */
#include "Overlay/PieceFade.h"

#include "Components/AnimationTiming.h"
#include "Components/PieceFrames.h"
#include "Overlay/FadeEffect.h"

#include <QVariantAnimation>
#include <QWidget>
#include <cmath>

namespace velmo::app {

PieceFade::PieceFade(QWidget* piece, qreal fromScale)
    : QObject(piece), piece_(piece), fromScale_(fromScale), animation_(new QVariantAnimation(this)) {
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { apply(value.toDouble()); });
    connect(animation_, &QVariantAnimation::finished, this, &PieceFade::finish);
}

void PieceFade::setShown(bool shown) {
    if (shown && (piece_->isHidden() || leaving_)) {
        fadeIn();
    } else if (!shown && !piece_->isHidden() && !leaving_) {
        fadeOut();
    }
}

void PieceFade::fadeIn() {
    // A fade out under way turns back from where it is.
    const qreal from = leaving_ ? animation_->currentValue().toDouble() : 0.0;
    leaving_ = false;
    PieceFrames::setPassesClicks(piece_, false);
    piece_->show();
    run(from, 1);
}

void PieceFade::fadeOut() {
    // Leaving before the fade in is done starts from the opacity reached so far.
    const qreal from = isFading() ? animation_->currentValue().toDouble() : 1.0;
    leaving_ = true;
    PieceFrames::setPassesClicks(piece_, true);
    run(piece_->isHidden() ? 0 : from, 0);
}

void PieceFade::run(qreal from, qreal to) {
    animation_->stop();
    // The time shrinks with the distance: turning back at 0.4 towards 1 takes 60% of the fade
    // time. With no time or no distance the end state applies at once.
    const int duration = int(AnimationTiming::current().overlayFadeMs * std::abs(to - from));
    if (duration <= 0) {
        finish();
        return;
    }
    animation_->setDuration(duration);
    animation_->setStartValue(from);
    animation_->setEndValue(to);
    apply(from);
    animation_->start();
}

bool PieceFade::isFading() const {
    return animation_->state() == QAbstractAnimation::Running;
}

void PieceFade::apply(qreal progress) {
    // The pointer clears itself when finish() has the effect deleted, so the next fade makes a new
    // one.
    if (!effect_) {
        effect_ = new FadeEffect(piece_);
        piece_->setGraphicsEffect(effect_);
    }
    // From a scale of 0.9, progress 0.5 gives 0.95.
    effect_->set(progress, fromScale_ + (1 - fromScale_) * progress);
}

void PieceFade::finish() {
    // Deletes the effect.
    piece_->setGraphicsEffect(nullptr);
    if (!leaving_) {
        return;
    }
    leaving_ = false;
    piece_->hide();
    PieceFrames::setPassesClicks(piece_, false);
    emit fadedOut();
}

} // namespace velmo::app
