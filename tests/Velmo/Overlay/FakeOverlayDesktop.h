#pragma once

#include "Overlay/OverlayDesktop.h"

namespace velmo::test {

// A desktop whose screens and pointer the test sets.
class FakeOverlayDesktop : public app::OverlayDesktop {
public:
    QList<Screen> screens() const override { return screenList; }
    int primaryScreen() const override { return primary; }
    Pointer pointer() const override { return pointerState; }
    bool floats() const override { return floating; }

    void setScreens(QList<Screen> list, int primaryIndex = 0) {
        screenList = std::move(list);
        primary = primaryIndex;
        emit screensChanged();
    }

    QList<Screen> screenList{{QStringLiteral("Screen-0"), QRect(0, 0, 1440, 900)}};
    int primary = 0;
    Pointer pointerState;
    // The controller's rules are the same either way; only the window differs.
    bool floating = true;
};

} // namespace velmo::test
