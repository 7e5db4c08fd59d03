/*
 * Judges key presses by the held keycodes and their last release times.
 */
#include "Platform/X11/KeyRepeatFilter.h"

namespace velmo::app {

bool KeyRepeatFilter::press(quint8 keycode, quint32 time) {
    const auto released = lastRelease_.find(keycode);
    const bool pairedWithRelease = released != lastRelease_.end() && released->second == time;
    // The insert comes first so that a repeat after a release marks the key held again.
    const bool isNew = held_.insert(keycode).second && !pairedWithRelease;
    return isNew;
}

void KeyRepeatFilter::release(quint8 keycode, quint32 time) {
    held_.erase(keycode);
    lastRelease_[keycode] = time;
}

void KeyRepeatFilter::reset() {
    held_.clear();
    lastRelease_.clear();
}

} // namespace velmo::app
