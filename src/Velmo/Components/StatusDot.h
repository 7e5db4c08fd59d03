#pragma once

#include "Components/Color.h"
#include "Components/Metrics.h"

#include <QWidget>

class QVariantAnimation;

namespace velmo::app {

// A 7-point dot in a colour. A dot that is pulsing when first shown breathes between full and 35%
// opacity for as long as it pulses; one that was not pulsing when first shown never dims.
class StatusDot : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal diameterPoints = 7;
    static constexpr qreal dimOpacity = 0.35;

    StatusDot(const Color& color, bool pulsing, QWidget* parent = nullptr);

    void setColor(const Color& color);
    bool isPulsing() const { return pulsing_; }
    void setPulsing(bool pulsing);
    void setMetrics(const Metrics& metrics);
    // The opacity the dot is drawn at now.
    qreal currentOpacity() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateBreathing();

    Color color_;
    bool pulsing_;
    // Set once, when the dot is first shown while pulsing.
    bool dim_ = false;
    bool shownOnce_ = false;
    Metrics metrics_;
    QVariantAnimation* breath_;
    qreal breathOpacity_ = 1;
};

} // namespace velmo::app
