/*
 * Draws the mark in fixed grid units that are scaled onto whatever square the caller gives. The
 * static paint does all the drawing, both for the widget and for callers that bring their own
 * painter; the widget itself adds a centred square and the choice of detail. Shapes go down from
 * back to front, so the coral bubble must come after the white one it overlaps.
 */
#include "Components/BrandMark.h"

#include "Components/Color.h"
#include "Components/ContinuousRoundedRect.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace velmo::app {

namespace {

// The drawing is laid out on a grid of 480 units across.
constexpr qreal grid = 480;

// The tail starts inside the body: the large one at y 334, with the body ending at 342. Its
// corners a, b, c must run clockwise on screen like the body, because opposite directions would
// cancel under the winding rule and leave a hole in the overlap.
QPainterPath bubble(const QRectF& body, qreal radius, QPointF a, QPointF b, QPointF c) {
    QPainterPath path = ContinuousRoundedRect::path(body, radius);
    QPainterPath tail;
    tail.moveTo(a);
    tail.lineTo(b);
    tail.lineTo(c);
    tail.closeSubpath();
    path.addPath(tail);
    path.setFillRule(Qt::WindingFill);
    return path;
}

} // namespace

BrandMark::BrandMark(qreal size, QWidget* parent) : QWidget(parent), size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BrandMark::setMarkSize(qreal size) {
    size_ = size;
    updateGeometry();
    update();
}

QSize BrandMark::sizeHint() const {
    const int side = int(std::ceil(size_));
    return {side, side};
}

void BrandMark::paint(QPainter& painter, const QRectF& rect, bool detailed) {
    // The width alone sets the scale of both axes, so the height of the rect is not consulted.
    const qreal unit = rect.width() / grid;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    painter.scale(unit, unit);
    painter.setPen(Qt::NoPen);

    QLinearGradient tileFill(QPointF(0, 0), QPointF(0, grid));
    tileFill.setColorAt(0, rgbColor(0x3FD8B0));
    tileFill.setColorAt(1, rgbColor(0x1FB58F));
    painter.setBrush(tileFill);
    painter.drawPath(ContinuousRoundedRect::path(QRectF(0, 0, grid, grid), 108));

    painter.setBrush(Qt::white);
    painter.drawPath(bubble(QRectF(48, 134, 322, 208), 56, {196, 334}, {132, 394}, {124, 334}));

    const QColor face = rgbColor(0x0F2A24);
    if (detailed) {
        painter.setBrush(face);
        painter.drawEllipse(QRectF(159, 197, 30, 30));
        painter.drawEllipse(QRectF(231, 197, 30, 30));
        QPainterPath smile(QPointF(162, 256));
        smile.quadTo(QPointF(210, 300), QPointF(258, 256));
        QPen pen(face, 18, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen);
        painter.drawPath(smile);
        // The smile's pen has to go again, or the coral bubble and the dots would get a dark
        // outline.
        painter.setPen(Qt::NoPen);
    }

    painter.setBrush(rgbColor(0xFF7A59));
    painter.drawPath(bubble(QRectF(278, 80, 142, 112), 36, {370, 184}, {370, 222}, {330, 184}));

    if (detailed) {
        painter.setBrush(Qt::white);
        for (const qreal x : {305.0, 339.0, 373.0}) {
            painter.drawEllipse(QRectF(x, 126, 20, 20));
        }
    }
    painter.restore();
}

void BrandMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A layout may grant less room than asked for; the mark then shrinks, while its detail still
    // follows the nominal size.
    const qreal side = std::min<qreal>(size_, std::min(width(), height()));
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    paint(painter, square, size_ >= detailSize);
}

} // namespace velmo::app
