#pragma once

#include <QWidget>

namespace velmo::app {

// A horizontal line in the separator colour at an opacity, as wide as it is laid out and one
// pixel high at any zoom.
class Divider : public QWidget {
    Q_OBJECT

public:
    explicit Divider(qreal opacity = 1.0, QWidget* parent = nullptr);

    qreal opacity() const { return opacity_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal opacity_;
};

} // namespace velmo::app
