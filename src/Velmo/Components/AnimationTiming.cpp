/*
 * Holds the one timing that animations read through current(), starting from the standard values
 * until setCurrent() replaces it.
 */
#include "Components/AnimationTiming.h"

#include <QDateTime>

namespace velmo::app {

namespace {

AnimationTiming& installed() {
    static AnimationTiming timing = AnimationTiming::standard();
    return timing;
}

} // namespace

AnimationTiming AnimationTiming::standard() {
    AnimationTiming timing;
    timing.clockMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return timing;
}

AnimationTiming AnimationTiming::instant() {
    AnimationTiming timing = standard();
    // The pulse, spinner and copied times are not touched and keep their standard values.
    timing.buttonPressMs = 0;
    timing.levelChangeMs = 0;
    timing.statusDotBreathMs = 0;
    timing.answerScrollMs = 0;
    timing.bannerSlideMs = 0;
    timing.overlayMoveMs = 0;
    timing.overlayLayoutMs = 0;
    timing.overlayFadeMs = 0;
    return timing;
}

const AnimationTiming& AnimationTiming::current() {
    return installed();
}

void AnimationTiming::setCurrent(AnimationTiming timing) {
    // Calling an empty std::function throws, so a timing installed without a clock gets the
    // standard one.
    if (!timing.clockMs) {
        timing.clockMs = standard().clockMs;
    }
    installed() = std::move(timing);
}

} // namespace velmo::app
