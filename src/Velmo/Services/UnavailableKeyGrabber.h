#pragma once

#include "Services/GlobalKeyGrabber.h"

namespace velmo::app {

// The key grabs of a desktop that has none (Wayland, or no display at all): every combination is
// refused, so every shortcut is reported unavailable.
class UnavailableKeyGrabber final : public GlobalKeyGrabber {
public:
    void setPressHandler(PressHandler) override {}
    bool grab(quint32, const HotkeyCombination&) override { return false; }
    void release(quint32) override {}
};

} // namespace velmo::app
