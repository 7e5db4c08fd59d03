#pragma once

#include "Components/GlassButton.h"

class QMenu;

namespace velmo::app {

// A quiet glass button 30 points high that opens a pull-down menu below itself: its label is one
// symbol at `symbolPoints`, centred in a frame of `frame` points. The menu is emptied and filled
// anew (fill()) each time it is about to show, so its entries always show the current values.
// The menu and its submenus are drawn in the button's palette: the overlay's scheme.
class MenuButton : public GlassButton {
    Q_OBJECT

public:
    static constexpr qreal buttonHeight = 30;

    MenuButton(const QString& symbol, qreal symbolPoints, QSizeF frame, QWidget* parent = nullptr);

    QMenu* menu() const { return menu_; }
    // Empties the menu, with its submenus and action groups, and fills it from the current state.
    void rebuild();

protected:
    virtual void fill(QMenu& menu) = 0;
    QSizeF labelSize() const override;
    void paintLabel(QPainter& painter, const QRectF& rect, const QColor& ink) const override;
    void changeEvent(QEvent* event) override;

private:
    // Menus are windows of their own, which take no palette from the widget they belong to.
    void spreadPalette();

    QMenu* menu_;
    QSizeF frame_;
};

} // namespace velmo::app
