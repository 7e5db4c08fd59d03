/*
 * Chooses a screen by index alone, from the count and indices passed in, so nothing is remembered
 * between calls.
 */
#include "Overlay/OverlayScreenChoice.h"

namespace velmo::app {

int OverlayScreenChoice::target(qint64 index, int count, int primary) {
    if (index >= 0 && index < count) {
        return int(index);
    }
    if (primary >= 0 && primary < count) {
        return primary;
    }
    return count > 0 ? 0 : -1;
}

std::optional<qint64> OverlayScreenChoice::next(qint64 index, int count) {
    if (count < 2) {
        return std::nullopt;
    }
    // With three screens, 2 gives (2 + 1) % 3 = 0.
    return (index + 1) % count;
}

} // namespace velmo::app
