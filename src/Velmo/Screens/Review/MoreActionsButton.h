#pragma once

#include <QToolButton>

namespace velmo::app {

// The face of a menu of further actions: the symbol "ellipsis.circle" alone, without an arrow,
// opening its menu on press. Its accessible name is "More actions".
class MoreActionsButton : public QToolButton {
    Q_OBJECT

public:
    static constexpr qreal side = 20;

    explicit MoreActionsButton(QMenu* menu, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmo::app
