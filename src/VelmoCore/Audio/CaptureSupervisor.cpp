/*
 * Funnels server events, new connections and the capture's own requests into one restart call made
 * through the scheduler. requestRestart only posts, and restartPosted_ folds a burst into one
 * post; runRestart then calls the capture's function and handles retry and reporting. generation_
 * changes with each watch and unwatch, so a post from an earlier watch lapses.
 */
#include "Audio/CaptureSupervisor.h"

namespace velmo::core {

CaptureSupervisor::CaptureSupervisor(PulseContext& context, Scheduler& scheduler,
                                     pa_subscription_mask_t events)
    : context_(context), scheduler_(scheduler), events_(events) {}

CaptureSupervisor::~CaptureSupervisor() {
    unwatch();
}

void CaptureSupervisor::watch(Restart restart, InterruptionHandler interrupted) {
    unwatch();
    restart_ = std::move(restart);
    interrupted_ = std::move(interrupted);
    ++generation_;
    restartPosted_ = false;
    // Set before the listeners go in, since requestRestart ignores events while it is false.
    watching_ = true;
    readyListener_ = context_.addReadyListener([this](pa_context*) { requestRestart(); });
    eventListener_ = context_.addEventListener(events_, [this](pa_subscription_event_type_t type, quint32) {
        const unsigned facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const unsigned kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER || kind != PA_SUBSCRIPTION_EVENT_CHANGE) {
            requestRestart();
        }
    });
}

void CaptureSupervisor::unwatch() {
    watching_ = false;
    ++generation_;
    if (readyListener_) {
        context_.removeListener(*readyListener_);
        readyListener_.reset();
    }
    if (eventListener_) {
        context_.removeListener(*eventListener_);
        eventListener_.reset();
    }
    retry_.cancel();
    restart_ = {};
    interrupted_ = {};
    isInterrupted_ = false;
}

void CaptureSupervisor::requestRestart() {
    if (!watching_ || restartPosted_.exchange(true)) {
        return;
    }
    scheduler_.post([this, alive = std::weak_ptr<Token>(alive_), generation = generation_.load()] {
        // The token is tested first: generation_ is a member and must not be read once the
        // supervisor is gone.
        if (alive.expired() || generation != generation_) {
            return;
        }
        // Cleared before the restart runs, so an event that arrives during it posts another one.
        restartPosted_ = false;
        runRestart();
    });
}

void CaptureSupervisor::runRestart() {
    if (!restart_) {
        return;
    }
    const auto result = restart_();
    if (result) {
        retry_.cancel();
        if (isInterrupted_) {
            isInterrupted_ = false;
            if (interrupted_) {
                interrupted_(std::nullopt);
            }
        }
        return;
    }
    // A retry already waiting keeps its time, so a run of failing events does not push it back.
    if (!retry_.isPending()) {
        retry_ = scheduler_.singleShot(retrySeconds, [this] { runRestart(); });
    }
    if (!isInterrupted_) {
        isInterrupted_ = true;
        if (interrupted_) {
            interrupted_(result.error());
        }
    }
}

} // namespace velmo::core
