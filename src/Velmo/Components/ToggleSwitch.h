#pragma once

#include "Components/Metrics.h"

#include <QAbstractButton>

namespace velmo::app {

// An on/off switch: a capsule in the accent colour while on and a faint one while off, with a white
// knob at the end that stands for the state. Its label is only its accessible name, since the row
// it sits in names it.
class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr qreal widthPoints = 32;
    static constexpr qreal heightPoints = 18;

    explicit ToggleSwitch(const QString& accessibleName, QWidget* parent = nullptr);

    void setMetrics(const Metrics& metrics);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Metrics metrics_;
};

} // namespace velmo::app
