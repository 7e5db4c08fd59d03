#pragma once

#include "Audio/Platform/PulseQuery.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <map>
#include <pulse/context.h>
#include <pulse/mainloop-api.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <set>

namespace velmo::core {

// The one connection to the sound server, shared by device queries, captures and playback. It
// runs a pa_threaded_mainloop: every callback of the context and of the streams made on it runs
// on that loop's thread with the loop lock held.
//
// Threading contract:
// - Callbacks on the loop thread (stream and operation callbacks, the listeners below) only copy
//   data, post work elsewhere and return. They never block, never wait, and never take a lock
//   that another thread may hold while it calls into this object.
// - `query` blocks its caller; calling it from the loop thread is a programming error (it would
//   wait for the thread it is running on): it asserts, and gives nothing when assertions are off.
// - `withLock` runs code on the caller's thread with the loop lock held, for making, starting and
//   stopping streams. Inside a loop callback the lock is already held; call the context directly.
//
// Connection: it connects at creation. When the server cannot be reached or goes away (a restart),
// it tries again after `retrySeconds`, and a query reconnects at once; ready listeners run again
// on each new connection, so streams can be rebuilt on it. A stream stays on the connection it
// was made on; when that one is lost, the stream fails and its owner makes a new one when ready.
// The context must outlive every stream made on it and every listener's owner.
class PulseContext {
public:
    struct Options {
        QString applicationName = QStringLiteral("TalkZaffo");
        // Empty: the usual server (PULSE_SERVER, else the per-user socket).
        QString server;
        // The most a query waits, connecting included: an absent or stuck server gives nothing
        // within this time.
        double queryTimeoutSeconds = 0.75;
        double retrySeconds = 1.0;
    };

    using ListenerID = quint64;
    using ReadyListener = std::function<void(pa_context*)>;
    using EventListener = std::function<void(pa_subscription_event_type_t type, quint32 index)>;

    PulseContext();
    explicit PulseContext(Options options);
    ~PulseContext();
    PulseContext(const PulseContext&) = delete;
    PulseContext& operator=(const PulseContext&) = delete;

    // A blocking round trip. `start` runs with the lock held on a ready context and begins the
    // operations, tracking each in the query; their callbacks fill the caller's result and
    // complete the query. True when every operation completed without failure before the time
    // limit; false (with the rest cancelled) when the server is absent, stuck or went away.
    bool query(const std::function<void(pa_context*, PulseQuery&)>& start);

    // Runs `action` with the loop lock held, given the context when it is ready, else null.
    void withLock(const std::function<void(pa_context*)>& action);

    // Runs on the loop thread each time the context becomes ready, and soon after being added
    // when it is ready already.
    ListenerID addReadyListener(ReadyListener listener);
    // Runs on the loop thread for each server event of the facilities in `mask` (for example
    // PA_SUBSCRIPTION_MASK_SERVER for a change of the default devices).
    ListenerID addEventListener(pa_subscription_mask_t mask, EventListener listener);
    // After it returns the listener never runs again, and is not running unless the call came
    // from inside it (removing from inside a listener is allowed).
    void removeListener(ListenerID id);

    bool isLoopThread() const;

private:
    enum class State { connecting, ready, failed };

    struct Listener {
        ReadyListener ready;
        EventListener event;
        pa_subscription_mask_t mask = PA_SUBSCRIPTION_MASK_NULL;
    };

    void connectLocked();
    void releaseContextLocked();
    void scheduleRetryLocked();
    void applySubscriptionLocked();
    void notifyReadyLocked(const std::set<ListenerID>* only);

    static void onStateChanged(pa_context* context, void* self);
    static void onEvent(pa_context* context, pa_subscription_event_type_t type, quint32 index, void* self);
    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval* time, void* self);
    static void onDeferredReady(pa_mainloop_api* api, pa_defer_event* event, void* self);

    const Options options_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_mainloop_api* api_ = nullptr;
    pa_context* context_ = nullptr;
    State state_ = State::failed;
    quint64 connection_ = 0;
    pa_time_event* retryEvent_ = nullptr;
    pa_defer_event* readyEvent_ = nullptr;
    std::map<ListenerID, Listener> listeners_;
    std::set<ListenerID> newReadyListeners_;
    ListenerID nextListener_ = 1;
};

} // namespace velmo::core
