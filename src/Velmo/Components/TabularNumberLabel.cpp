/*
 * Lays out text one character at a time so that each digit takes a cell as wide as the font's
 * widest digit. digitCell() finds that width and advanceOf() applies it, both for measuring in
 * textWidth() and for drawing in paintEvent(). The two must agree, or centred and right-aligned
 * text would land off its place.
 */
#include "Components/TabularNumberLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace velmo::app {

namespace {

qreal digitCell(const QFontMetricsF& font) {
    qreal widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        widest = std::max(widest, font.horizontalAdvance(QChar(digit)));
    }
    return widest;
}

qreal advanceOf(const QFontMetricsF& font, QChar character, qreal cell) {
    return character.isDigit() ? cell : font.horizontalAdvance(character);
}

} // namespace

TabularNumberLabel::TabularNumberLabel(const QString& text, qreal points, QFont::Weight weight,
                                       QWidget* parent)
    : TextLabel(text, points, weight, parent) {}

qreal TabularNumberLabel::textWidth() const {
    const QFontMetricsF font(this->font());
    const qreal cell = digitCell(font);
    qreal width = 0;
    // If digits take 8, a space 3 and a slash 4, then "9 / 12" is 3 * 8 + 2 * 3 + 4 = 34 wide.
    for (const QChar character : text()) {
        width += advanceOf(font, character, cell);
    }
    return width;
}

QSize TabularNumberLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    return QSize(int(std::ceil(textWidth())) + margins.left() + margins.right(),
                 int(std::ceil(QFontMetricsF(font()).height())) + margins.top() + margins.bottom());
}

QSize TabularNumberLabel::minimumSizeHint() const {
    return sizeHint();
}

void TabularNumberLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetricsF font(this->font());
    const qreal cell = digitCell(font);
    const QRectF area = contentsRect();
    qreal x = area.left();
    if (alignment() & Qt::AlignHCenter) {
        x += (area.width() - textWidth()) / 2;
    } else if (alignment() & Qt::AlignRight) {
        x += area.width() - textWidth();
    }
    // Centres the line vertically: in an area 20 high, a height of 16 and an ascent of 12 put the
    // baseline 14 below the top.
    const qreal baseline = area.top() + (area.height() - font.height()) / 2 + font.ascent();
    for (const QChar character : text()) {
        const qreal advance = advanceOf(font, character, cell);
        // A digit 6 wide in a cell of 8 is drawn 1 further right, yet x still advances by 8.
        const qreal offset = character.isDigit() ? (cell - font.horizontalAdvance(character)) / 2 : 0;
        painter.drawText(QPointF(x + offset, baseline), QString(character));
        x += advance;
    }
}

} // namespace velmo::app
