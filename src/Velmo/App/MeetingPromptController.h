#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <Runtime/Timer.h>
#include <functional>
#include <memory>

namespace velmo::core {
class Scheduler;
}

namespace velmo::app {

// The meeting prompt's window: at most one at a time, at the top right of the primary screen's
// free area, over every other window and never taking the keyboard focus. It closes itself after
// 30 seconds through `dismiss`; a prompt closed or replaced before then never calls it.
class MeetingPromptController {
public:
    static constexpr double timeout = 30;
    static constexpr int rightInset = 16;
    static constexpr int topInset = 12;

    explicit MeetingPromptController(core::Scheduler& scheduler);
    ~MeetingPromptController();
    MeetingPromptController(const MeetingPromptController&) = delete;
    MeetingPromptController& operator=(const MeetingPromptController&) = delete;

    // Replaces any prompt shown. X11 cannot keep a window out of screen sharing, so
    // `hideFromScreenShare` has no effect here.
    void show(const QString& appName, bool hideFromScreenShare, std::function<void()> start,
              std::function<void()> dismiss);
    void close();
    // The window while one is shown.
    QWidget* panel() const { return panel_; }

    // Where a prompt of `size` goes in the screen's free area `available`.
    static QRect placement(const QRect& available, const QSize& size);

private:
    core::Scheduler& scheduler_;
    QPointer<QWidget> panel_;
    core::Timer dismissTimer_;
};

} // namespace velmo::app
