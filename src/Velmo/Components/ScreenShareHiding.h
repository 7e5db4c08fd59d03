#pragma once

#include <QString>

namespace velmo::app {

// X11 has no way to keep a window out of screen sharing; every switch for it only shows the
// preference and says why with this text.
inline const QString screenShareHidingUnavailable =
    QStringLiteral("Hiding windows from screen sharing is not available on this system.");

} // namespace velmo::app
