#pragma once

#include <QAbstractNativeEventFilter>
#include <QtGui/qwindowdefs.h>
#include <functional>

namespace velmo::app {

// Tells when another window is stacked, mapped or moved among the root's children, so that a
// window that has to stay on top can raise itself again. Installed on the application for as
// long as it lives; main thread.
class X11StackingWatcher : public QAbstractNativeEventFilter {
public:
    // `restacked` runs for changes of windows other than `own()`.
    X11StackingWatcher(std::function<WId()> own, std::function<void()> restacked);
    ~X11StackingWatcher() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<WId()> own_;
    std::function<void()> restacked_;
};

} // namespace velmo::app
