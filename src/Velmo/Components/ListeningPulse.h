#pragma once

#include "Components/Color.h"
#include "Components/Metrics.h"

#include <QBasicTimer>
#include <QWidget>

namespace velmo::app {

// A dot that, while active, sits in a soft halo and sends out a ring that grows and fades once per
// cycle. It redraws at most 30 times a second while active and visible, and not at all otherwise.
// The widget is a square of `dotSize` × 2.6 points.
class ListeningPulse : public QWidget {
    Q_OBJECT

public:
    ListeningPulse(bool active, const Color& color, qreal dotSize, QWidget* parent = nullptr);

    bool isActive() const { return active_; }
    void setActive(bool active);
    void setColor(const Color& color);
    void setMetrics(const Metrics& metrics);
    // Whether the frame timer runs.
    bool isAnimating() const { return frames_.isActive(); }

    // The ring's phase, 0 to 1, at `clockMs` for a cycle of `cycleMs`.
    static qreal phase(qint64 clockMs, int cycleMs);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTimer();

    bool active_;
    Color color_;
    qreal dotSize_;
    Metrics metrics_;
    QBasicTimer frames_;
};

} // namespace velmo::app
