/*
 * A tool button that draws its own face: the base paint is not called, so the style adds no frame
 * or arrow, while QToolButton still handles the press and the menu.
 */
#include "Screens/Review/MoreActionsButton.h"

#include "Components/SchemePalette.h"
#include "Components/SymbolImage.h"
#include "Components/Theme.h"

#include <QMenu>
#include <QPainter>

namespace velmo::app {

MoreActionsButton::MoreActionsButton(QMenu* menu, QWidget* parent) : QToolButton(parent) {
    // setMenu does not take ownership, so the menu needs another owner.
    setMenu(menu);
    setPopupMode(QToolButton::InstantPopup);
    setAccessibleName(QStringLiteral("More actions"));
    setToolTip(QStringLiteral("More actions"));
    setCursor(Qt::PointingHandCursor);
}

QSize MoreActionsButton::sizeHint() const {
    return {int(side) + 4, int(side) + 4};
}

void MoreActionsButton::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    const QColor ink = (isDown() ? Theme::primary() : Theme::secondary()).resolved(scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres the symbol: a 24 wide button leaves 2 on either side of 20.
    SymbolImage::paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side),
                       QStringLiteral("ellipsis.circle"), ink);
}

} // namespace velmo::app
