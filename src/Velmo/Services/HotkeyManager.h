#pragma once

#include "Services/GlobalKeyGrabber.h"
#include "Services/HotkeyAction.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>

namespace velmo::app {

// The global shortcuts of a live session, registered through a GlobalKeyGrabber under the
// actions' raw values. One per process.
//
// Threading: everything runs on the main thread except the grabber's press handler, which may
// run on any thread: it reads no state of the manager and only queues the action, so `onAction`
// always runs on the main thread, after the handler has returned, and never once the manager is
// gone.
class HotkeyManager final : public QObject {
    Q_OBJECT
public:
    using ActionHandler = std::function<void(HotkeyAction action)>;

    explicit HotkeyManager(std::unique_ptr<GlobalKeyGrabber> grabber, QObject* parent = nullptr);
    // Releases every registered shortcut.
    ~HotkeyManager() override;

    // Registers each action that is not registered yet; answers those that could not be, in the
    // order given. Empty: every requested shortcut is active. A failed action is not retried.
    QList<HotkeyAction> registerActions(const QList<HotkeyAction>& actions);
    // Releases each action that is registered and skips the others.
    void unregisterActions(const QList<HotkeyAction>& actions);
    bool isRegistered(HotkeyAction action) const;

    // Called once per press of a registered shortcut. Presses while none is set are dropped.
    void setOnAction(ActionHandler handler);
    // Every press the desktop delivered, in order, repeats included.
    const QList<HotkeyAction>& pressed() const { return pressed_; }

signals:
    // An action was registered or released.
    void registeredChanged();

private:
    bool handlePress(quint32 id);

    std::unique_ptr<GlobalKeyGrabber> grabber_;
    QSet<quint32> registered_;
    ActionHandler onAction_;
    QList<HotkeyAction> pressed_;
};

} // namespace velmo::app
