/*
 * Opens a popup menu whose entries are rebuilt just before it shows. A click pops the menu up, Qt
 * emits aboutToShow, and rebuild() empties the menu, calls the subclass's fill() and spreads the
 * button's palette. A palette change on the button repeats only that last step.
 */
#include "Overlay/MenuButton.h"

#include "Components/SchemePalette.h"
#include "Components/SymbolImage.h"

#include <QActionGroup>
#include <QEvent>
#include <QMenu>
#include <QPainter>

namespace velmo::app {

MenuButton::MenuButton(const QString& symbol, qreal symbolPoints, QSizeF frame, QWidget* parent)
    : GlassButton(GlassButtonStyle::Kind::quiet, buttonHeight, parent), menu_(new QMenu(this)),
      frame_(frame) {
    setSymbol(symbol);
    setSymbolPoints(symbolPoints);
    menu_->setToolTipsVisible(true);
    spreadPalette();
    // Filling waits for this signal because fill() is pure virtual and the subclass is not yet
    // constructed here.
    connect(menu_, &QMenu::aboutToShow, this, [this] { rebuild(); });
    connect(this, &QAbstractButton::clicked, this,
            [this] { menu_->popup(mapToGlobal(rect().bottomLeft())); });
}

void MenuButton::rebuild() {
    menu_->clear();
    // clear() removes the actions, but submenus and action groups are children of the menu and
    // would pile up with each opening.
    qDeleteAll(menu_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    qDeleteAll(menu_->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
    fill(*menu_);
    // Must follow fill(), since the new submenus exist only from then on.
    spreadPalette();
}

void MenuButton::spreadPalette() {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    SchemePalette::apply(menu_, scheme);
    for (QMenu* submenu : menu_->findChildren<QMenu*>()) {
        SchemePalette::apply(submenu, scheme);
    }
}

void MenuButton::changeEvent(QEvent* event) {
    GlassButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        spreadPalette();
    }
}

QSizeF MenuButton::labelSize() const {
    return metrics().scaled(frame_);
}

void MenuButton::paintLabel(QPainter& painter, const QRectF& rect, const QColor& ink) const {
    const qreal side = metrics().scaled(SymbolImage::sideForFont(symbolPoints()));
    SymbolImage::paint(painter, QRectF(rect.center() - QPointF(side, side) / 2, QSizeF(side, side)), symbol(),
                       ink);
}

} // namespace velmo::app
