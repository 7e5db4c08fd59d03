#pragma once

#include "Audio/AudioCaptureError.h"
#include "Audio/Platform/PulseContext.h"
#include "Runtime/Expected.h"
#include "Runtime/Scheduler.h"
#include "Runtime/Timer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace velmo::core {

// Keeps a running capture on the right device: on every server event of interest, on each new
// connection and whenever the capture asks (its stream failed), it runs the capture's `restart`
// on the main thread, which rebuilds the capture if it no longer fits the server. A restart that
// fails is tried again on the next event and every `retrySeconds`, and the owner hears of the
// interruption: `interrupted` gets the error of the first failed restart, and nothing once a
// restart succeeds again.
//
// Threading: `watch`, `unwatch` and destruction on the main thread; `requestRestart` from any
// thread, the loop thread included (it only posts). `restart` and `interrupted` run on the main
// thread. After `unwatch` returns, neither runs again.
class CaptureSupervisor {
public:
    static constexpr double retrySeconds = 2.0;

    using Restart = std::function<Expected<void, AudioCaptureError>()>;
    using InterruptionHandler = std::function<void(const std::optional<AudioCaptureError>& error)>;

    // `events`: the server facilities whose new, removed or changed objects may call for a
    // restart (changes of sources and sinks themselves are left out: they come with every volume
    // change and suspension).
    CaptureSupervisor(PulseContext& context, Scheduler& scheduler, pa_subscription_mask_t events);
    ~CaptureSupervisor();
    CaptureSupervisor(const CaptureSupervisor&) = delete;
    CaptureSupervisor& operator=(const CaptureSupervisor&) = delete;

    void watch(Restart restart, InterruptionHandler interrupted);
    void unwatch();

    void requestRestart();

private:
    struct Token {};

    void runRestart();

    PulseContext& context_;
    Scheduler& scheduler_;
    const pa_subscription_mask_t events_;
    Restart restart_;
    InterruptionHandler interrupted_;
    bool isInterrupted_ = false;
    Timer retry_;
    std::optional<PulseContext::ListenerID> readyListener_;
    std::optional<PulseContext::ListenerID> eventListener_;
    // Read on the loop thread too. Posted restarts hold `alive_` weakly and lapse when the
    // supervisor is gone or watches anew.
    std::shared_ptr<Token> alive_ = std::make_shared<Token>();
    std::atomic<quint64> generation_ = 0;
    std::atomic<bool> watching_ = false;
    std::atomic<bool> restartPosted_ = false;
};

} // namespace velmo::core
