/*
 * Draws a clickable row by hand from its text, symbol and selected flag, on top of
 * QAbstractButton, which supplies the clicks. setSelected() changes the flag and asks for a
 * repaint; colours are resolved for the current scheme in paintEvent(), so none are stored.
 */
#include "Screens/Shell/SidebarItem.h"

#include "Components/Metrics.h"
#include "Components/SchemePalette.h"
#include "Components/SymbolImage.h"
#include "Components/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace velmo::app {

namespace {

constexpr int margin = 9;
constexpr int symbolSlot = 18;
constexpr int gap = 9;
constexpr qreal fontPoints = 13;

} // namespace

SidebarItem::SidebarItem(const QString& title, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarItem::setSelected(bool selected) {
    if (selected_ == selected) {
        return;
    }
    selected_ = selected;
    update();
}

QSize SidebarItem::sizeHint() const {
    // Measured in the selected weight, the heavier of the two, so the hint stays the same when the
    // selection changes.
    const QFontMetrics metrics(Metrics().font(fontPoints, QFont::DemiBold));
    return {margin * 2 + symbolSlot + gap + metrics.horizontalAdvance(text()), rowHeight};
}

void SidebarItem::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = Theme::accent().resolved(scheme);
    if (selected_) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(background, withOpacity(accent, 0.13));
    }
    const QColor foreground = selected_ ? accent : Theme::primary().resolved(scheme);
    const QFont font = Metrics().font(fontPoints, selected_ ? QFont::DemiBold : QFont::Normal);
    const QRect slot(margin, 0, symbolSlot, height());
    const qreal side = SymbolImage::sideForFont(fontPoints) * 0.85;
    SymbolImage::paint(painter, QRectF(slot.center().x() + 0.5 - side / 2, (height() - side) / 2, side, side),
                       symbol_, foreground);
    painter.setFont(font);
    painter.setPen(foreground);
    // QRect::right() is the last pixel inside the slot, hence the + 1. The slot covers 9 to 26, so
    // the text starts at 36; in a row 192 wide it gets 147 pixels and ends 9 short of the edge,
    // and a longer title is elided.
    const QRect textRect(slot.right() + 1 + gap, 0, width() - slot.right() - 1 - gap - margin, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(text(), Qt::ElideRight, textRect.width()));
}

} // namespace velmo::app
