#pragma once

#include <QWidget>

class QPushButton;

namespace velmo::app {

// A small spinning arc drawn inside a button, just before its centred text, while a request runs.
class ButtonSpinner final : public QWidget {
    Q_OBJECT

public:
    static constexpr int diameter = 12;
    static constexpr int gap = 6;

    explicit ButtonSpinner(QPushButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void place();

    QPushButton* button_;
    int angle_ = 0;
    int timer_ = 0;
};

} // namespace velmo::app
