#pragma once

#include <QtGlobal>
#include <functional>

namespace velmo::app {

// Every duration and delay of the kit's animations, and the clock they run on, in one place.
// The application keeps the standard timing; tests install instant timing (or a clock of their
// own) so that nothing waits. Main thread only.
struct AnimationTiming {
    int buttonPressMs = 120;      // a glass button between pressed and released, ease-out
    int levelChangeMs = 100;      // a level meter following a new level, linear
    int statusDotBreathMs = 800;  // one half of a status dot's breath, ease in and out
    int pulseCycleMs = 1600;      // one ring of the listening pulse
    int pulseFrameMs = 1000 / 12; // the listening pulse redraws 12 times a second (its ring moves a
                                  // fraction of a pixel a frame)
    int spinnerCycleMs = 1000;    // one turn of a progress spinner
    int spinnerFrameMs = 1000 / 30;
    int copiedMs = 1600;       // a copy button says "Copied" this long after a press
    int answerScrollMs = 200;  // the answer panel scrolling by a step, ease-out
    int bannerSlideMs = 200;   // the main window's banner sliding in or out, ease-out
    int overlayMoveMs = 200;   // the overlay moving to a newly chosen anchor, ease-out
    int overlayLayoutMs = 180; // the overlay's pieces making room as one appears or goes, ease-out
    int overlayFadeMs = 180;   // an overlay piece fading in or out as it appears or goes, ease-out
    // Milliseconds on a wall clock; the listening pulse takes its phase from it.
    std::function<qint64()> clockMs;

    static AnimationTiming standard();
    // No animation: every change shows its end state at once.
    static AnimationTiming instant();

    static const AnimationTiming& current();
    static void setCurrent(AnimationTiming timing);
};

} // namespace velmo::app
