#pragma once

#include <QAbstractButton>

namespace velmo::app {

// An on/off switch: a rounded track, in the accent colour while on, with a white knob at the end
// of its state. Its title is not drawn; it is the switch's accessible name.
class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT

public:
    explicit ToggleSwitch(const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmo::app
