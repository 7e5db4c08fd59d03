#pragma once

#include <QAbstractButton>

namespace velmo::app {

// An on/off switch: a rounded track, in the accent colour while on, with a round knob at the end
// that is on. It is a checkable button, so clicking it or pressing Space toggles it.
class SwitchButton : public QAbstractButton {
    Q_OBJECT

public:
    // The accessible name stands for the hidden label that the row's title names.
    explicit SwitchButton(const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace velmo::app
