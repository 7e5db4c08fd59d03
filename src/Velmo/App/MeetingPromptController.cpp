/*
 * Shows the meeting prompt as a small panel with a timer beside it. show() clears the previous
 * panel and timer through close(), then builds, sizes, places and shows the new one. Neither the
 * buttons nor the timer take the panel down themselves: they run the callbacks, and closing is
 * left to close().
 */
#include "App/MeetingPromptController.h"

#include "App/MeetingPromptView.h"

#include <QGuiApplication>
#include <QScreen>
#include <Runtime/Scheduler.h>

namespace velmo::app {

MeetingPromptController::MeetingPromptController(core::Scheduler& scheduler) : scheduler_(scheduler) {}

MeetingPromptController::~MeetingPromptController() {
    close();
}

QRect MeetingPromptController::placement(const QRect& available, const QSize& size) {
    // right() is the last column inside the area, hence the + 1. For an area of 1920 by 1040 at
    // the origin and a 340 by 120 panel, x is 1920 - 340 - 16 = 1564 and y is 12.
    return QRect(QPoint(available.right() + 1 - size.width() - rightInset, available.top() + topInset), size);
}

void MeetingPromptController::show(const QString& appName, bool, std::function<void()> start,
                                   std::function<void()> dismiss) {
    close();
    // Override-redirect: above full-screen windows and on every desktop, and never focused.
    auto* panel = new MeetingPromptView(appName, std::move(start), dismiss);
    panel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                          Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowTitle(QStringLiteral("TalkZaffo"));
    // The size has to be settled first, because placement() needs the width to find the left edge.
    panel->adjustSize();
    if (const auto* screen = QGuiApplication::primaryScreen())
        panel->setGeometry(placement(screen->availableGeometry(), panel->size()));
    panel->show();
    panel_ = panel;
    dismissTimer_ = scheduler_.singleShot(timeout, std::move(dismiss));
}

void MeetingPromptController::close() {
    dismissTimer_.cancel();
    // As a QPointer, panel_ is already null if the panel was deleted some other way.
    if (panel_)
        panel_->close();
    panel_ = nullptr;
}

} // namespace velmo::app
