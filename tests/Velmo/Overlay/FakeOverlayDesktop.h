#pragma once

#include "Services/OverlayDesktop.h"

#include <QAbstractNativeEventFilter>

namespace velmo::test {

// A desktop whose screens and pointer the test sets, with a window system that does nothing and
// knows nothing, as where no X server answers.
class FakeOverlayDesktop : public app::OverlayDesktop {
public:
    QList<Screen> screens() const override { return screenList; }
    int primaryScreen() const override { return primary; }
    Pointer pointer() const override { return pointerState; }
    bool floats() const override { return floating; }
    bool hasCompositor() const override { return true; }
    void setInputRegion(WId, const std::optional<QList<QRect>>&) override {}
    void setBoundingRegion(WId, const std::optional<QList<QRect>>&) override {}
    bool isOverrideRedirect(WId) const override { return false; }
    bool isTopmost(WId) const override { return false; }
    void raise(WId) override {}
    void focus(WId) override {}
    std::optional<int> depth(WId) const override { return std::nullopt; }
    std::unique_ptr<QAbstractNativeEventFilter> watchStacking(std::function<WId()>,
                                                              std::function<void()>) override {
        return nullptr;
    }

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
