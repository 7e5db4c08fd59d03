/*
 * Draws a row of titled segments in a single widget and keeps the index of the chosen one. Clicks
 * and arrow keys go through choose, which emits activated, while setCurrentIndex changes the same
 * index silently, so an owner can push a stored value in without hearing it back. Painting, hit
 * testing and the size hint all build on segmentWidth, so a click lands on the segment that is
 * drawn there.
 */
#include "Screens/Editor/SegmentedPicker.h"

#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace velmo::app {

namespace {

constexpr qreal fontPoints = 12;
constexpr qreal segmentHeight = 24;
constexpr qreal padding = 12;
constexpr qreal radius = 6;
constexpr qreal inset = 2;

} // namespace

SegmentedPicker::SegmentedPicker(const QString& accessibleName, QStringList titles, QWidget* parent)
    : QWidget(parent), titles_(std::move(titles)) {
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(metrics_.font(fontPoints));
}

// An index outside the titles is ignored and the present choice stays.
void SegmentedPicker::setCurrentIndex(int index) {
    if (index < 0 || index >= titles_.size() || index == current_)
        return;
    current_ = index;
    update();
}

// Measured in the medium weight of the chosen segment, so the widths don't shift when the choice
// moves, and rounded up so that the title fits: a title 40.3 wide gives 40.3 + 24, so 65.
int SegmentedPicker::segmentWidth(int index) const {
    const QFontMetricsF metrics(metrics_.font(fontPoints, QFont::Medium));
    return int(std::ceil(metrics.horizontalAdvance(titles_[index]) + 2 * padding));
}

// Adds up the widths before the segment, so widths of 60, 50 and 70 put segment 2 at x = 110. The
// index must be one of titles_.
QRect SegmentedPicker::segmentRect(int index) const {
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += segmentWidth(i);
    return {x, 0, segmentWidth(index), metrics_.pixels(segmentHeight)};
}

QSize SegmentedPicker::sizeHint() const {
    int width = 0;
    for (int i = 0; i < titles_.size(); ++i)
        width += segmentWidth(i);
    return {width, metrics_.pixels(segmentHeight)};
}

QSize SegmentedPicker::minimumSizeHint() const {
    return sizeHint();
}

void SegmentedPicker::choose(int index) {
    // Stops the arrow keys at both ends instead of wrapping round, and keeps a click on the chosen
    // segment from being announced again.
    if (index < 0 || index >= titles_.size() || index == current_)
        return;
    current_ = index;
    update();
    emit activated(index);
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event) {
    for (int i = 0; i < titles_.size(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint())) {
            choose(i);
            return;
        }
    }
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left)
        choose(current_ - 1);
    else if (event->key() == Qt::Key_Right)
        choose(current_ + 1);
    else
        QWidget::keyPressEvent(event);
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = SchemePalette::schemeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the one-pixel focus outline isn't cut off at the widget's
    // edge.
    const QRectF whole = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::secondary().withOpacity(0.14).resolved(scheme));
    painter.drawRoundedRect(whole, radius, radius);

    for (int i = 0; i < titles_.size(); ++i) {
        const QRectF segment = segmentRect(i);
        const bool chosen = i == current_;
        if (chosen) {
            painter.setPen(QPen(Theme::separator().resolved(scheme), 0.5));
            painter.setBrush(Theme::controlBackground().resolved(scheme));
            painter.drawRoundedRect(segment.adjusted(inset, inset, -inset, -inset), radius - 1, radius - 1);
        } else if (i > 0 && i - 1 != current_) {
            // A separator is drawn only between two segments that are both not chosen: of four
            // segments with 1 chosen, only segment 3 gets one on its left.
            painter.setPen(QPen(Theme::separator().resolved(scheme), 1));
            painter.drawLine(QPointF(segment.left(), segment.top() + 6),
                             QPointF(segment.left(), segment.bottom() - 6));
        }
        painter.setPen(Theme::primary().resolved(scheme));
        painter.setFont(metrics_.font(fontPoints, chosen ? QFont::Medium : QFont::Normal));
        painter.drawText(segment, Qt::AlignCenter | Qt::TextSingleLine, titles_[i]);
    }
    if (hasFocus()) {
        painter.setPen(QPen(Theme::accent().withOpacity(0.5).resolved(scheme), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(whole, radius, radius);
    }
}

} // namespace velmo::app
