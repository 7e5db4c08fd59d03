/*
 * Fetches the device list on a worker thread and applies it on this object's own thread. refresh()
 * starts a query or, while one runs, only notes that another is wanted; finish() arrives through
 * the event queue, starts that follow-up and announces the list if it differs.
 */
#include "Overlay/InputDeviceList.h"

#include "Audio/AudioDevices.h"

#include <QMetaObject>

namespace velmo::app {

InputDeviceList::InputDeviceList(Query query, QObject* parent) : QObject(parent), query_(std::move(query)) {
    worker_.setMaxThreadCount(1);
}

InputDeviceList::InputDeviceList(core::PulseContext& context, QObject* parent)
    : InputDeviceList([&context] { return core::AudioDevices(context).inputDevices(); }, parent) {}

InputDeviceList::~InputDeviceList() {
    worker_.waitForDone();
}

void InputDeviceList::refresh() {
    // Requests made during a query collapse: three calls while one runs cause a single further
    // run.
    if (isRunning_) {
        runAgain_ = true;
        return;
    }
    start();
}

void InputDeviceList::start() {
    isRunning_ = true;
    worker_.start([this, query = query_] {
        const std::vector<core::AudioInputDevice> found = query();
        const QList<core::AudioInputDevice> devices(found.begin(), found.end());
        // Queued to this object's thread, so the flags and the list are never touched by the
        // worker and need no lock.
        QMetaObject::invokeMethod(
            this, [this, devices] { finish(devices); }, Qt::QueuedConnection);
    });
}

void InputDeviceList::finish(const QList<core::AudioInputDevice>& devices) {
    isRunning_ = false;
    if (runAgain_) {
        runAgain_ = false;
        start();
    }
    if (devices != devices_) {
        devices_ = devices;
        emit devicesChanged(devices_);
    }
}

} // namespace velmo::app
