/*
 * Keeps one PulseAudio context connected on a threaded main loop and lets other threads query it
 * or listen to it. State changes arrive in onStateChanged, which updates state_, renews the
 * subscription, runs the ready listeners and wakes a waiting query. A failure arms a timer whose
 * callback goes back to connectLocked. connection_ numbers the attempts, so code that has waited
 * or called a listener can tell whether its context is still the current one. Methods ending in
 * Locked expect the loop lock to be held.
 */
#include "Audio/Platform/PulseContext.h"

#include <cassert>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/timeval.h>
#include <vector>

namespace velmo::core {

namespace {

// Takes the loop lock unless the caller runs on the loop thread, where it is held already.
class LoopLock {
public:
    // PulseAudio forbids taking this lock from the loop thread, so ownership is settled once here
    // and the destructor unlocks only what was locked.
    explicit LoopLock(pa_threaded_mainloop* loop)
        : loop_(loop), owns_(pa_threaded_mainloop_in_thread(loop) == 0) {
        if (owns_) {
            pa_threaded_mainloop_lock(loop_);
        }
    }
    ~LoopLock() {
        if (owns_) {
            pa_threaded_mainloop_unlock(loop_);
        }
    }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
    bool owns_;
};

// Fractions of a microsecond are cut off; 0.75 s becomes 750000.
pa_usec_t microseconds(double seconds) {
    return static_cast<pa_usec_t>(seconds * PA_USEC_PER_SEC);
}

struct Deadline {
    pa_threaded_mainloop* loop = nullptr;
    bool passed = false;
};

// Runs on the loop thread with the lock held, so the flag needs no other protection. Without the
// signal, query would sleep on past its limit.
void onDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
    auto* deadline = static_cast<Deadline*>(userdata);
    deadline->passed = true;
    pa_threaded_mainloop_signal(deadline->loop, 0);
}

} // namespace

PulseContext::PulseContext() : PulseContext(Options{}) {}

PulseContext::PulseContext(Options options) : options_(std::move(options)) {
    loop_ = pa_threaded_mainloop_new();
    api_ = pa_threaded_mainloop_get_api(loop_);
    pa_threaded_mainloop_set_name(loop_, "sound-server");
    pa_threaded_mainloop_lock(loop_);
    readyEvent_ = api_->defer_new(api_, &PulseContext::onDeferredReady, this);
    // A new defer event starts out enabled; it must stay off until addReadyListener has someone to
    // notify.
    api_->defer_enable(readyEvent_, 0);
    connectLocked();
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_start(loop_);
}

PulseContext::~PulseContext() {
    assert(!isLoopThread() && "a PulseContext cannot be destroyed from its own loop");
    pa_threaded_mainloop_lock(loop_);
    listeners_.clear();
    releaseContextLocked();
    if (retryEvent_ != nullptr) {
        api_->time_free(retryEvent_);
    }
    api_->defer_free(readyEvent_);
    // Stopping joins the loop thread, which may need the lock to finish its current pass, so
    // holding it across the stop would deadlock.
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

bool PulseContext::isLoopThread() const {
    return pa_threaded_mainloop_in_thread(loop_) != 0;
}

// Does nothing while a connection is being made or is ready, so callers may call it freely.
// Otherwise it replaces the failed context with a new one.
void PulseContext::connectLocked() {
    if (context_ != nullptr && state_ != State::failed) {
        return;
    }
    releaseContextLocked();
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, options_.applicationName.toUtf8().constData());
    context_ = pa_context_new_with_proplist(api_, nullptr, properties);
    pa_proplist_free(properties);
    // Counted before the outcome is known, so a failed attempt also invalidates the number a
    // waiting query remembers.
    ++connection_;
    state_ = State::connecting;
    if (context_ == nullptr) {
        state_ = State::failed;
        scheduleRetryLocked();
        return;
    }
    pa_context_set_state_callback(context_, &PulseContext::onStateChanged, this);
    pa_context_set_subscribe_callback(context_, &PulseContext::onEvent, this);
    const QByteArray server = options_.server.toUtf8();
    // With PA_CONTEXT_NOAUTOSPAWN an absent server is reported as a failure and no daemon is
    // started.
    if (pa_context_connect(context_, server.isEmpty() ? nullptr : server.constData(), PA_CONTEXT_NOAUTOSPAWN,
                           nullptr) < 0) {
        state_ = State::failed;
        scheduleRetryLocked();
    }
}

void PulseContext::releaseContextLocked() {
    if (context_ == nullptr) {
        return;
    }
    // Disconnecting moves the context to the terminated state. The callbacks go first, or
    // onStateChanged would take this deliberate close for a lost connection and schedule a retry.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

// One timer is reused for all retries, so a second call before it fires only moves the time and
// never leads to two attempts.
void PulseContext::scheduleRetryLocked() {
    struct timeval when {};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, microseconds(options_.retrySeconds));
    if (retryEvent_ == nullptr) {
        retryEvent_ = api_->time_new(api_, &when, &PulseContext::onRetry, this);
    } else {
        api_->time_restart(retryEvent_, &when);
    }
}

// The server keeps one mask per connection and each request replaces it, so the union of all
// listeners is sent: sink (0x01) and server (0x80) events together give 0x81. A new connection
// starts without a mask and needs this again.
void PulseContext::applySubscriptionLocked() {
    if (context_ == nullptr || state_ != State::ready) {
        return;
    }
    unsigned mask = PA_SUBSCRIPTION_MASK_NULL;
    for (const auto& [id, listener] : listeners_) {
        mask |= listener.mask;
    }
    if (pa_operation* operation =
            pa_context_subscribe(context_, static_cast<pa_subscription_mask_t>(mask), nullptr, nullptr)) {
        // Dropping the reference does not cancel the request; its result is not awaited.
        pa_operation_unref(operation);
    }
}

void PulseContext::notifyReadyLocked(const std::set<ListenerID>* only) {
    // Listeners may add or remove listeners while they run: call copies, and skip any removed
    // by an earlier one.
    std::vector<std::pair<ListenerID, ReadyListener>> calls;
    for (const auto& [id, listener] : listeners_) {
        if (listener.ready && (only == nullptr || only->contains(id))) {
            calls.emplace_back(id, listener.ready);
        }
    }
    // If a listener's call brings the connection down, the remaining ones are skipped here and run
    // when the next connection is ready.
    const quint64 connection = connection_;
    for (const auto& [id, call] : calls) {
        if (!listeners_.contains(id) || state_ != State::ready || connection_ != connection) {
            continue;
        }
        call(context_);
    }
}

void PulseContext::onStateChanged(pa_context* context, void* userdata) {
    auto* self = static_cast<PulseContext*>(userdata);
    if (context != self->context_) {
        return;
    }
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        self->state_ = State::ready;
        // The full notification below covers listeners still waiting for their first call; left in
        // the set, they would run twice.
        self->newReadyListeners_.clear();
        self->applySubscriptionLocked();
        self->notifyReadyLocked(nullptr);
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        self->state_ = State::failed;
        self->scheduleRetryLocked();
        break;
    default:
        break;
    }
    // Sent for every state, since query waits on state_ and rechecks it after each wake-up.
    pa_threaded_mainloop_signal(self->loop_, 0);
}

void PulseContext::onEvent(pa_context* context, pa_subscription_event_type_t type, quint32 index,
                           void* userdata) {
    auto* self = static_cast<PulseContext*>(userdata);
    if (context != self->context_) {
        return;
    }
    // The event carries a facility number while listeners hold mask bits: server is facility 7, so
    // 1 << 7 gives 0x80, the value of PA_SUBSCRIPTION_MASK_SERVER.
    const unsigned facility = 1u << (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK);
    std::vector<std::pair<ListenerID, EventListener>> calls;
    for (const auto& [id, listener] : self->listeners_) {
        if (listener.event && (listener.mask & facility) != 0) {
            calls.emplace_back(id, listener.event);
        }
    }
    for (const auto& [id, call] : calls) {
        if (self->listeners_.contains(id)) {
            call(type, index);
        }
    }
}

void PulseContext::onRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                           void* userdata) {
    auto* self = static_cast<PulseContext*>(userdata);
    // A null time disarms the timer but keeps it for reuse. This must come before connectLocked,
    // which may arm it again when the attempt fails at once.
    api->time_restart(event, nullptr);
    if (self->state_ == State::failed) {
        self->connectLocked();
    }
}

void PulseContext::onDeferredReady(pa_mainloop_api* api, pa_defer_event* event, void* userdata) {
    auto* self = static_cast<PulseContext*>(userdata);
    // An enabled defer event fires on every pass of the loop. It is switched off before the
    // listeners run, so that one they add can switch it on again.
    api->defer_enable(event, 0);
    const std::set<ListenerID> pending = std::move(self->newReadyListeners_);
    self->newReadyListeners_.clear();
    if (self->state_ == State::ready) {
        self->notifyReadyLocked(&pending);
    }
}

// Waits in two stages, for the connection and then for the answers. Each wait releases the lock so
// that callbacks can run, which is why state, connection number and deadline are all checked again
// afterwards.
bool PulseContext::query(const std::function<void(pa_context*, PulseQuery&)>& start) {
    assert(!isLoopThread() &&
           "a blocking sound-server query from the sound-server thread would never return");
    if (isLoopThread()) {
        return false;
    }
    pa_threaded_mainloop_lock(loop_);
    connectLocked();
    if (context_ == nullptr) {
        pa_threaded_mainloop_unlock(loop_);
        return false;
    }
    // One deadline spans both stages: with a limit of 0.75 s, a connection that takes 0.5 s leaves
    // 0.25 s for the answers.
    Deadline deadline{loop_};
    pa_time_event* timer = pa_context_rttime_new(
        context_, pa_rtclock_now() + microseconds(options_.queryTimeoutSeconds), &onDeadline, &deadline);
    if (timer == nullptr) {
        pa_threaded_mainloop_unlock(loop_);
        return false;
    }
    const quint64 connection = connection_;
    while (state_ == State::connecting && connection_ == connection && !deadline.passed) {
        pa_threaded_mainloop_wait(loop_);
    }
    bool succeeded = false;
    if (state_ == State::ready && connection_ == connection) {
        // Scoped to this block so that unfinished operations are cancelled while the lock is still
        // held. A start function that tracks nothing counts as finished and succeeds at once.
        PulseQuery operations(loop_);
        start(context_, operations);
        while (!operations.isFinished() && !operations.hasFailed() && state_ == State::ready &&
               connection_ == connection && !deadline.passed) {
            pa_threaded_mainloop_wait(loop_);
        }
        succeeded = operations.isFinished() && !operations.hasFailed();
    }
    // The timer points at the local deadline, so it has to be freed before the lock is released
    // and this frame goes away.
    api_->time_free(timer);
    pa_threaded_mainloop_unlock(loop_);
    return succeeded;
}

void PulseContext::withLock(const std::function<void(pa_context*)>& action) {
    LoopLock lock(loop_);
    action(state_ == State::ready ? context_ : nullptr);
}

PulseContext::ListenerID PulseContext::addReadyListener(ReadyListener listener) {
    LoopLock lock(loop_);
    const ListenerID id = nextListener_++;
    listeners_[id] = Listener{std::move(listener), {}, PA_SUBSCRIPTION_MASK_NULL};
    // The first call is left to the defer event, so it happens on the loop thread and not inside
    // this function.
    if (state_ == State::ready) {
        newReadyListeners_.insert(id);
        api_->defer_enable(readyEvent_, 1);
    }
    return id;
}

PulseContext::ListenerID PulseContext::addEventListener(pa_subscription_mask_t mask, EventListener listener) {
    LoopLock lock(loop_);
    const ListenerID id = nextListener_++;
    listeners_[id] = Listener{{}, std::move(listener), mask};
    applySubscriptionLocked();
    return id;
}

void PulseContext::removeListener(ListenerID id) {
    // From another thread, taking the lock waits for a running callback to end; the erase then
    // keeps later ones from finding the listener.
    LoopLock lock(loop_);
    listeners_.erase(id);
    newReadyListeners_.erase(id);
    applySubscriptionLocked();
}

} // namespace velmo::core
