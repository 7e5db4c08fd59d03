#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <functional>
#include <ostream>

class QWidget;

// Lets GoogleTest print colours in failure messages.
void PrintTo(const QColor& color, std::ostream* os);

namespace velmo::test {

// Renders `widget` with its layout done, as 32-bit ARGB without premultiplication, so pixels read
// back as the colours painted. A top-level widget with a translucent background keeps the
// transparency of whatever it leaves unpainted.
QImage renderWidget(QWidget& widget);

// Whether two colours agree within `tolerance` on each premultiplied channel and on alpha.
bool colorsNear(const QColor& a, const QColor& b, int tolerance = 2);

// `top` composed over `bottom` (source-over, in 8-bit sRGB like the raster engine).
QColor composed(const QColor& top, const QColor& bottom);

// The smallest rectangle holding every pixel for which `painted` holds.
QRect boundsOf(const QImage& image, const std::function<bool(const QColor&)>& painted);
// The pixels for which `painted` holds.
int countOf(const QImage& image, const std::function<bool(const QColor&)>& painted);

} // namespace velmo::test
