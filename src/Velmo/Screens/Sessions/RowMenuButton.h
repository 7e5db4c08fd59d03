#pragma once

#include <QToolButton>

namespace velmo::app {

// The borderless "ellipsis" button that opens a row's actions menu, without a menu arrow.
class RowMenuButton : public QToolButton {
    Q_OBJECT

public:
    static constexpr int side = 22;

    explicit RowMenuButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmo::app
