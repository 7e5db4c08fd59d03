/*
 * Tracks which shortcuts are grabbed and carries their presses to the main thread. An action's raw
 * value serves as the grab's id, and handlePress() maps it back to the action. registered_ holds
 * exactly the ids whose grab succeeded.
 */
#include "Services/HotkeyManager.h"

namespace velmo::app {

HotkeyManager::HotkeyManager(std::unique_ptr<GlobalKeyGrabber> grabber, QObject* parent)
    : QObject(parent), grabber_(std::move(grabber)) {
    grabber_->setPressHandler([this](quint32 id) { return handlePress(id); });
}

HotkeyManager::~HotkeyManager() {
    // The handler captures `this`, so it is taken away before anything else is torn down.
    grabber_->setPressHandler({});
    for (const quint32 id : std::as_const(registered_)) {
        grabber_->release(id);
    }
}

QList<HotkeyAction> HotkeyManager::registerActions(const QList<HotkeyAction>& actions) {
    QList<HotkeyAction> failed;
    bool grabbed = false;
    for (const HotkeyAction action : actions) {
        const quint32 id = rawValue(action);
        // Keeps the grabber's rule that an id is grabbed at most once.
        if (registered_.contains(id)) {
            continue;
        }
        if (grabber_->grab(id, combination(action))) {
            registered_.insert(id);
            grabbed = true;
        } else {
            failed << action;
        }
    }
    // One signal for the whole list, and none when nothing changed.
    if (grabbed) {
        emit registeredChanged();
    }
    return failed;
}

void HotkeyManager::unregisterActions(const QList<HotkeyAction>& actions) {
    bool released = false;
    for (const HotkeyAction action : actions) {
        if (registered_.remove(rawValue(action))) {
            grabber_->release(rawValue(action));
            released = true;
        }
    }
    if (released) {
        emit registeredChanged();
    }
}

bool HotkeyManager::isRegistered(HotkeyAction action) const {
    return registered_.contains(rawValue(action));
}

void HotkeyManager::setOnAction(ActionHandler handler) {
    onAction_ = std::move(handler);
}

bool HotkeyManager::handlePress(quint32 id) {
    const auto action = hotkeyAction(id);
    if (!action) {
        return false;
    }
    // With `this` as context, Qt discards the queued call if the manager is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, action = *action] {
            // Recorded before the handler is looked at, so pressed() also lists presses that no
            // handler received.
            pressed_.append(action);
            if (onAction_) {
                onAction_(action);
            }
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace velmo::app
