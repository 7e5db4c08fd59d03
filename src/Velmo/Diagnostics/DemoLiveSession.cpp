/*
 * Builds a live session from the caller's services and turns its callback-style start and end into
 * calls that block. Each of them runs the main event loop until the completion callback sets a
 * flag or the time limit passes, so timers and other callbacks go on being served. Other states
 * have no callback here and are polled with short pauses instead.
 */
#include "Diagnostics/DemoLiveSession.h"

#include "Diagnostics/MainLoopWait.h"
#include "Diagnostics/Snapshots.h"

namespace velmo::app {

namespace {

// Starting and ending finish in moments here; the limit only keeps a broken run from hanging.
constexpr double awaitLimit = 30;

// The flag is shared with the callback because the callback may come after the wait has given up,
// when a plain local would be gone. The result of the wait is dropped, so a timeout returns just
// as completion does.
void await(const std::function<void(std::function<void()>)>& operation) {
    auto done = std::make_shared<bool>(false);
    operation([done] { *done = true; });
    MainLoopWait::until([done] { return *done; }, awaitLimit);
}

} // namespace

std::shared_ptr<core::LiveSession> DemoLiveSession::make(core::Session session, core::AppSettings& settings,
                                                         std::shared_ptr<core::Database> database,
                                                         const core::Clock& clock, core::Scheduler& scheduler,
                                                         core::LiveSession::EngineProvider engines,
                                                         std::shared_ptr<core::ScreenCapturing> screen) {
    // Designated initialisers have to follow the order in which the structs declare their members,
    // so new entries go in at the matching place.
    return std::make_shared<core::LiveSession>(
        std::move(session),
        core::LiveSession::Dependencies{.settings = settings,
                                        .database = std::move(database),
                                        .clock = clock,
                                        .scheduler = scheduler,
                                        .engineProvider = std::move(engines),
                                        .screenCapturer = std::move(screen)},
        core::LiveSession::Timing{.autoAnswerDelay = 0.9,
                                  .practiceSilenceDelay = 4,
                                  .practiceClarifyDelay = 2,
                                  .microphoneHoldOff = 0.6});
}

void DemoLiveSession::waitUntil(const std::function<bool()>& condition) {
    // A condition that already holds returns without a pause. Otherwise the pauses add up to about
    // 100 × 0.03 = 3 s, and no check follows the last one.
    for (int check = 0; check < checks; ++check) {
        if (condition()) {
            return;
        }
        Snapshots::pause(checkInterval);
    }
}

void DemoLiveSession::start(core::LiveSession& live, std::optional<core::PracticeSetup> practice) {
    // Capturing by reference and moving the setup out are sound because await() calls the
    // operation exactly once, before it returns.
    await([&](std::function<void()> done) { live.start(false, std::move(practice), std::move(done)); });
}

void DemoLiveSession::end(core::LiveSession& live) {
    await([&](std::function<void()> done) { live.end(std::move(done)); });
}

} // namespace velmo::app
