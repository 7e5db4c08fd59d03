#pragma once

#include "Components/Color.h"
#include "Components/Metrics.h"

#include <QBasicTimer>
#include <QImage>
#include <QWidget>
#include <vector>

namespace velmo::app {

// A dot that, while active, sits in a soft halo and sends out a ring that grows and fades once per
// cycle. It redraws on the frame timing (12 times a second) while active and visible, and not at all
// otherwise; each frame of the cycle is drawn once and copied after. The widget is a square of `dotSize`
// × 2.6 points.
class ListeningPulse : public QWidget {
    Q_OBJECT

public:
    ListeningPulse(bool active, const Color& color, qreal dotSize, QWidget* parent = nullptr);

    bool isActive() const { return active_; }
    void setActive(bool active);
    void setColor(const Color& color);
    void setMetrics(const Metrics& metrics);
    // Whether the frame timer runs.
    bool isAnimating() const { return frameTimer_.isActive(); }

    // The ring's phase, 0 to 1, at `clockMs` for a cycle of `cycleMs`.
    static qreal phase(qint64 clockMs, int cycleMs);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What the frames depend on.
    struct Look {
        QSize size;
        qreal pixelRatio = 0;
        QRgb color = 0;
        qreal dot = 0;
        bool operator==(const Look&) const = default;
    };

    void updateTimer();
    qreal currentPhase() const;
    // Draws the pulse in `color` (the dot's) with the ring at phase `p`.
    void paintPulse(QPainter& painter, const QColor& color, qreal p) const;

    bool active_;
    Color color_;
    qreal dotSize_;
    Metrics metrics_;
    QBasicTimer frameTimer_;
    Look look_;
    std::vector<QImage> frames_;
};

} // namespace velmo::app
