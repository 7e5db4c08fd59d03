#pragma once

#include "Components/Color.h"
#include "Components/Metrics.h"

#include <QWidget>

class QVariantAnimation;

namespace velmo::app {

// A thin input-level bar, 5 points high, taking the width it is given: a faint track and a
// capsule filled by LevelMeterScale. A new level is followed linearly over a short time, so
// frequent readings look continuous.
class LevelMeter : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal barPoints = 5;

    explicit LevelMeter(const Color& color, QWidget* parent = nullptr);

    float level() const { return level_; }
    void setLevel(float level);
    void setColor(const Color& color);
    void setMetrics(const Metrics& metrics);
    // The share of the bar drawn now (it trails the level while it animates).
    qreal shownFill() const { return shownFill_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float level_ = 0;
    Color color_;
    Metrics metrics_;
    qreal shownFill_ = 0;
    QVariantAnimation* animation_;
};

} // namespace velmo::app
