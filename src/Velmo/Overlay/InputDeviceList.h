#pragma once

#include "Audio/AudioInputDevice.h"

#include <QList>
#include <QObject>
#include <QThreadPool>
#include <functional>
#include <vector>

namespace velmo::core {
class PulseContext;
}

namespace velmo::app {

// The input devices the microphone menu offers, kept from the last time the sound server was
// asked. Asking blocks (up to the sound-server context's time limit), so the query runs on a
// worker thread of its own and the answer is applied on the main thread; a refresh asked for
// while one runs runs once more after it. The cached list is what the menu shows, so opening it
// never waits for the server.
//
// Main thread only, apart from the query itself. The query must be safe to call on the worker;
// whatever it reads must outlive this object, whose destruction waits for a running query.
class InputDeviceList final : public QObject {
    Q_OBJECT

public:
    using Query = std::function<std::vector<core::AudioInputDevice>()>;

    explicit InputDeviceList(Query query, QObject* parent = nullptr);
    // The sound server's inputs (its sources that are not monitors); the context outlives the list.
    explicit InputDeviceList(core::PulseContext& context, QObject* parent = nullptr);
    ~InputDeviceList() override;

    // Empty until the first query has answered.
    const QList<core::AudioInputDevice>& devices() const { return devices_; }
    bool isRefreshing() const { return isRunning_; }
    void refresh();

signals:
    void devicesChanged(const QList<core::AudioInputDevice>& devices);

private:
    void start();
    void finish(const QList<core::AudioInputDevice>& devices);

    Query query_;
    QThreadPool worker_;
    QList<core::AudioInputDevice> devices_;
    bool isRunning_ = false;
    bool runAgain_ = false;
};

} // namespace velmo::app
