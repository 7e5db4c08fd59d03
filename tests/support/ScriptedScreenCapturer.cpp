/*
 * Queues each capture until the test settles it, oldest first, with a screen or an error. The
 * outcome is delivered through the scheduler, not inside the test's call.
 */
#include "support/ScriptedScreenCapturer.h"

#include "Runtime/Scheduler.h"

#include <gtest/gtest.h>

namespace velmo::test {

core::Timer ScriptedScreenCapturer::capture(std::function<void(Result)> done) {
    ++captures_;
    pending_.emplace_back(std::move(done));
    return pending_.back().handle();
}

void ScriptedScreenCapturer::succeed(core::CapturedScreen screen) {
    complete(std::move(screen));
}

void ScriptedScreenCapturer::fail(QString reason) {
    complete(core::Unexpected{core::ScreenCaptureError::failed(std::move(reason))});
}

core::CapturedScreen ScriptedScreenCapturer::screen(const QString& recognizedText) {
    return core::CapturedScreen(std::nullopt, QStringLiteral("jpeg:%1").arg(recognizedText).toUtf8(),
                                recognizedText);
}

void ScriptedScreenCapturer::complete(Result result) {
    if (pending_.empty()) {
        ADD_FAILURE() << "no capture is pending";
        return;
    }
    // Posts its own copy of the report, so the entry can leave the queue at once and the next call
    // settles the next capture. A cancelled capture keeps its place and still uses up one result.
    mainThread_.post([report = pending_.front(), result = std::move(result)]() mutable {
        report.complete(std::move(result));
    });
    pending_.pop_front();
}

} // namespace velmo::test
