#pragma once

#include "Platform/X11/X11PointerReader.h"
#include "Services/OverlayDesktop.h"

class QScreen;

namespace velmo::app {

// The desktop of the running application: Qt's screens and, on X11, the pointer as the server
// reports it (Qt's own idea of the buttons only covers presses on our windows), read one tick
// ahead so that a check never waits for the server.
class SystemOverlayDesktop : public OverlayDesktop {
    Q_OBJECT

public:
    explicit SystemOverlayDesktop(QObject* parent = nullptr);

    QList<Screen> screens() const override;
    int primaryScreen() const override;
    Pointer pointer() const override;
    bool floats() const override;
    bool hasCompositor() const override;
    void setInputRegion(WId window, const std::optional<QList<QRect>>& rects) override;
    void setBoundingRegion(WId window, const std::optional<QList<QRect>>& rects) override;
    bool isOverrideRedirect(WId window) const override;
    bool isTopmost(WId window) const override;
    void raise(WId window) override;
    void focus(WId window) override;
    std::optional<int> depth(WId window) const override;
    std::unique_ptr<QAbstractNativeEventFilter> watchStacking(std::function<WId()> own,
                                                              std::function<void()> restacked) override;

private:
    void follow(QScreen* screen);
    // The root's children holding the application's shown windows that may lie over `window`.
    static QList<xcb_window_t> ownWindowsOver(WId window);

    mutable X11PointerReader pointerReader_;
};

} // namespace velmo::app
