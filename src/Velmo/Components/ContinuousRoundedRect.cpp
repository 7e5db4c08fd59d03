/*
 * Builds the outline clockwise from four equal corners joined by straight edges, each corner being
 * a cubic, an arc and a mirrored cubic. path() works out how much edge a corner may use,
 * cornerFor() turns that budget into segment lengths, and path() lays them out around the
 * rectangle.
 */
#include "Components/ContinuousRoundedRect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmo::app {

namespace {

constexpr qreal smoothing = 0.6;

qreal radians(qreal degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// The lengths that shape one smoothed corner: the corner starts `p` before the corner point, runs
// a cubic (a, b, c, d) into an arc of `arcDegrees`, and leaves symmetrically.
struct Corner {
    qreal radius;
    qreal p;
    qreal a;
    qreal b;
    qreal c;
    qreal d;
    qreal arcDegrees;
    qreal alphaDegrees;
};

// Needs 0 < radius <= budget. Radius 10 with budget 20 gets the full smoothing of 0.6: p is 16,
// the arc 36 degrees and alpha 27. With budget 10 the smoothing is 0, p is 10 and the arc is a
// plain quarter circle.
Corner cornerFor(qreal radius, qreal budget) {
    const qreal s = std::clamp(budget / radius - 1.0, 0.0, smoothing);
    const qreal p = std::min((1 + s) * radius, budget);
    const qreal arcDegrees = 90.0 * (1 - s);
    // The arc's chord is 2 * radius * sin(half the angle) and lies at 45 degrees; dividing by the
    // root of 2 gives its extent along either edge.
    const qreal arcSection = std::sin(radians(arcDegrees / 2)) * radius * std::numbers::sqrt2;
    const qreal alphaDegrees = (90.0 - arcDegrees) / 2;
    const qreal p3ToP4 = radius * std::tan(radians(alphaDegrees / 2));
    const qreal beta = radians(45.0 * s);
    const qreal c = p3ToP4 * std::cos(beta);
    const qreal d = c * std::tan(beta);
    // What remains of p is split two to one between a and b, so that a + b + c + arcSection + d
    // adds up to p.
    const qreal b = (p - arcSection - c - d) / 3;
    return Corner{radius, p, 2 * b, b, c, d, arcDegrees, alphaDegrees};
}

} // namespace

QPainterPath ContinuousRoundedRect::path(const QRectF& rect, qreal radius) {
    QPainterPath path;
    const qreal w = rect.width();
    const qreal h = rect.height();
    if (w <= 0 || h <= 0) {
        return path;
    }
    const qreal budget = std::min(w, h) / 2;
    // A 100 by 40 rectangle with radius 30 has budget 20, so the radius drops to 20 and the ends
    // become half circles.
    radius = std::min(radius, budget);
    // Square corners are settled here, which also keeps cornerFor() from dividing by zero.
    if (radius <= 0) {
        path.addRect(rect);
        return path;
    }
    const Corner k = cornerFor(radius, budget);
    const qreal x = rect.x();
    const qreal y = rect.y();
    const qreal r = k.radius;
    // Qt measures angles counterclockwise from three o'clock, so the negative sweep runs
    // clockwise. At full smoothing the top right arc goes from 63 to 27 degrees; each following
    // corner starts 90 degrees lower.
    const qreal arcStart = 90.0 - k.alphaDegrees;
    const auto pt = [&](qreal px, qreal py) { return QPointF(x + px, y + py); };
    const auto arc = [&](qreal cx, qreal cy, qreal startDegrees) {
        path.arcTo(QRectF(x + cx - r, y + cy - r, 2 * r, 2 * r), startDegrees, -k.arcDegrees);
    };
    const qreal p = k.p;
    const qreal a = k.a;
    const qreal b = k.b;
    const qreal c = k.c;
    const qreal d = k.d;

    path.moveTo(pt(p, 0));
    // Top right.
    path.lineTo(pt(w - p, 0));
    path.cubicTo(pt(w - p + a, 0), pt(w - p + a + b, 0), pt(w - p + a + b + c, d));
    arc(w - r, r, arcStart);
    path.cubicTo(pt(w, p - a - b), pt(w, p - a), pt(w, p));
    // Bottom right.
    path.lineTo(pt(w, h - p));
    path.cubicTo(pt(w, h - p + a), pt(w, h - p + a + b), pt(w - d, h - p + a + b + c));
    arc(w - r, h - r, arcStart - 90.0);
    path.cubicTo(pt(w - p + a + b, h), pt(w - p + a, h), pt(w - p, h));
    // Bottom left.
    path.lineTo(pt(p, h));
    path.cubicTo(pt(p - a, h), pt(p - a - b, h), pt(p - a - b - c, h - d));
    arc(r, h - r, arcStart - 180.0);
    path.cubicTo(pt(0, h - p + a + b), pt(0, h - p + a), pt(0, h - p));
    // Top left.
    path.lineTo(pt(0, p));
    path.cubicTo(pt(0, p - a), pt(0, p - a - b), pt(d, p - a - b - c));
    arc(r, r, arcStart - 270.0);
    path.cubicTo(pt(p - a - b, 0), pt(p - a, 0), pt(p, 0));
    path.closeSubpath();
    return path;
}

QPainterPath ContinuousRoundedRect::innerStrokePath(const QRectF& rect, qreal radius, qreal lineWidth) {
    const qreal inset = lineWidth / 2;
    // With a line width of 2 the path moves in by 1, so the stroke covers 0 to 2 from the edge.
    // The radius shrinks by the same inset to stay parallel to the outer corner.
    return path(rect.adjusted(inset, inset, -inset, -inset), std::max<qreal>(0, radius - inset));
}

} // namespace velmo::app
