#pragma once

#include <memory>

namespace velmo::core {

// A pending single-shot action, owned by whoever keeps the handle. Destroying the handle, or
// cancelling it, guarantees the action never runs afterwards. Handles are used on the main thread.
class Timer {
public:
    // What a scheduler provides behind a handle.
    class Control {
    public:
        virtual ~Control() = default;
        virtual void cancel() = 0;
        virtual bool isPending() const = 0;
    };

    Timer() = default;
    explicit Timer(std::shared_ptr<Control> control) : control_(std::move(control)) {}
    Timer(Timer&& other) noexcept = default;
    Timer& operator=(Timer&& other) noexcept {
        if (this != &other) {
            cancel();
            control_ = std::move(other.control_);
        }
        return *this;
    }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() { cancel(); }

    void cancel() {
        if (control_) {
            control_->cancel();
            control_.reset();
        }
    }

    // True until the action has run or the timer was cancelled.
    bool isPending() const { return control_ && control_->isPending(); }

private:
    std::shared_ptr<Control> control_;
};

} // namespace velmo::core
