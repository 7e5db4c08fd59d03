#pragma once

#include "Runtime/Timer.h"

#include <functional>
#include <memory>
#include <utility>

namespace velmo::test {

// A report a fake keeps until the test completes it; the Timer handed to the caller cancels it.
template <typename... Args> class PendingReport {
public:
    explicit PendingReport(std::function<void(Args...)> report)
        : control_(std::make_shared<Control>(std::move(report))) {}

    core::Timer handle() const { return core::Timer(control_); }
    bool isPending() const { return control_->isPending(); }
    // Runs the report unless the caller cancelled it; at most once.
    void complete(Args... args) const {
        if (!control_->isPending()) {
            return;
        }
        auto report = std::move(control_->report);
        control_->report = nullptr;
        report(std::forward<Args>(args)...);
    }

private:
    struct Control final : core::Timer::Control {
        explicit Control(std::function<void(Args...)> r) : report(std::move(r)) {}
        void cancel() override { report = nullptr; }
        bool isPending() const override { return bool(report); }
        std::function<void(Args...)> report;
    };

    std::shared_ptr<Control> control_;
};

} // namespace velmo::test
