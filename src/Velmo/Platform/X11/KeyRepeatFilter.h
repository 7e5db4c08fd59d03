#pragma once

#include <QtGlobal>
#include <map>
#include <set>

namespace velmo::app {

// Tells a key's first press from the presses the X server repeats while it is held. With XKB's
// detectable auto-repeat the repeats are presses without releases between them; without it each
// repeat is a release and a press with the same time stamp. Both forms are recognised.
class KeyRepeatFilter {
public:
    // True for a new press, false for a repeat.
    bool press(quint8 keycode, quint32 time);
    void release(quint8 keycode, quint32 time);
    // Forgets every held key (when the grabs that delivered their releases go away).
    void reset();

private:
    std::set<quint8> held_;
    std::map<quint8, quint32> lastRelease_;
};

} // namespace velmo::app
