#pragma once

#include "Live/ScreenCapturing.h"
#include "support/PendingReport.h"

#include <QString>
#include <deque>

namespace velmo::core {
class Scheduler;
}

namespace velmo::test {

// A screen capturer whose captures stay pending until the test completes them, oldest first, on the
// next turn of the scheduler. A capture whose handle was dropped is still counted but reports
// nothing.
class ScriptedScreenCapturer final : public core::ScreenCapturing {
public:
    explicit ScriptedScreenCapturer(core::Scheduler& mainThread) : mainThread_(mainThread) {}

    core::Timer capture(std::function<void(Result)> done) override;

    int captures() const { return captures_; }
    qsizetype pending() const { return qsizetype(pending_.size()); }
    void succeed(core::CapturedScreen screen);
    // Fails the oldest capture with the platform's text `reason`.
    void fail(QString reason);
    // A screenshot with this text and JPEG bytes "jpeg:<text>".
    static core::CapturedScreen screen(const QString& recognizedText);

private:
    void complete(Result result);

    core::Scheduler& mainThread_;
    int captures_ = 0;
    std::deque<PendingReport<Result>> pending_;
};

} // namespace velmo::test
