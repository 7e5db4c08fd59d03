#pragma once

#include <Live/LiveSession.h>
#include <functional>
#include <memory>
#include <optional>

namespace velmo::app {

// Builds and drives the snapshots' scripted live sessions on the main loop: starting and ending
// are awaited, and states are awaited by the waiting rule (at most 100 checks 30 ms apart), which
// never fails.
class DemoLiveSession {
public:
    static constexpr int checks = 100;
    static constexpr double checkInterval = 0.03;

    DemoLiveSession() = delete;

    static std::shared_ptr<core::LiveSession> make(core::Session session, core::AppSettings& settings,
                                                   std::shared_ptr<core::Database> database,
                                                   const core::Clock& clock, core::Scheduler& scheduler,
                                                   core::LiveSession::EngineProvider engines,
                                                   std::shared_ptr<core::ScreenCapturing> screen);

    // Returns once `condition` holds, or after the last check whatever it says.
    static void waitUntil(const std::function<bool()>& condition);
    // Starts without audio and returns once the session has started.
    static void start(core::LiveSession& live, std::optional<core::PracticeSetup> practice);
    static void end(core::LiveSession& live);
};

} // namespace velmo::app
