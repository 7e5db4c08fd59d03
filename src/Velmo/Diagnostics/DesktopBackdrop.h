#pragma once

#include <QWidget>

namespace velmo::app {

// A painted stand-in for a desktop in a video call, behind the overlay in the snapshots: a
// gradient wallpaper with two participant tiles and a call bar.
class DesktopBackdrop final : public QWidget {
public:
    explicit DesktopBackdrop(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmo::app
