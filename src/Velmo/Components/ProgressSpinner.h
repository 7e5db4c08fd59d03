#pragma once

#include "Components/Metrics.h"

#include <QBasicTimer>
#include <QWidget>

namespace velmo::app {

// An indeterminate progress indicator: a ring of spokes in the secondary colour whose bright
// spoke goes round once per cycle. It is painted, and its frame timer runs only while it is
// visible. The widget is a square of `diameter` points.
class ProgressSpinner : public QWidget {
    Q_OBJECT

public:
    // The small spinner beside a line of text.
    static constexpr qreal smallDiameter = 16;
    static constexpr int spokes = 8;

    explicit ProgressSpinner(qreal diameter = smallDiameter, QWidget* parent = nullptr);

    void setMetrics(const Metrics& metrics);
    // Whether the frame timer runs.
    bool isAnimating() const { return frames_.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTimer();

    qreal diameter_;
    Metrics metrics_;
    QBasicTimer frames_;
};

} // namespace velmo::app
