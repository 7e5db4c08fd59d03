#pragma once

#include <QtGlobal>
#include <optional>

namespace velmo::app {

// Which screen the overlay sits on, by its place in the desktop's list of screens.
class OverlayScreenChoice {
public:
    OverlayScreenChoice() = delete;

    // The screen at `index` while it exists; otherwise the primary one (`primary`, -1 when there
    // is none), otherwise the first; -1 with no screens at all.
    static int target(qint64 index, int count, int primary);
    // The screen index after `index`, wrapping; nothing with fewer than two screens.
    static std::optional<qint64> next(qint64 index, int count);
};

} // namespace velmo::app
