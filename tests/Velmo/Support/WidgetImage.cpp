/*
 * Turns widgets into pixels, and colours into comparisons that tests can assert on. A test renders
 * a widget to an image, then measures or counts the pixels that its own predicate accepts, and
 * checks single colours against a source-over blend within a tolerance.
 */
#include "Support/WidgetImage.h"

#include <QCoreApplication>
#include <QLayout>
#include <QWidget>
#include <cmath>
#include <cstdlib>

// Stays in the global namespace beside QColor, because GoogleTest finds PrintTo by
// argument-dependent lookup and would miss it inside velmo::test.
void PrintTo(const QColor& color, std::ostream* os) {
    *os << "rgba(" << color.red() << ", " << color.green() << ", " << color.blue() << ", " << color.alpha()
        << ")";
}

namespace velmo::test {

QImage renderWidget(QWidget& widget) {
    widget.ensurePolished();
    if (QLayout* layout = widget.layout()) {
        layout->activate();
    }
    // Delivers events still queued for the widgets before the grab, so that the image shows their
    // effect.
    QCoreApplication::sendPostedEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

bool colorsNear(const QColor& a, const QColor& b, int tolerance) {
    // Compared premultiplied, as the pixels are stored: a faint pixel's colour is only as precise as its
    // opacity allows, and that is all that shows over any background.
    const auto premultiplied = [](int channel, const QColor& c) { return channel * c.alpha() / 255.0; };
    // At alpha 2, reds of 255 and 0 premultiply to 2.0 and 0.0, which is near at the default
    // tolerance; at alpha 255 the same reds are 255 apart.
    return std::abs(premultiplied(a.red(), a) - premultiplied(b.red(), b)) <= tolerance &&
           std::abs(premultiplied(a.green(), a) - premultiplied(b.green(), b)) <= tolerance &&
           std::abs(premultiplied(a.blue(), a) - premultiplied(b.blue(), b)) <= tolerance &&
           std::abs(a.alpha() - b.alpha()) <= tolerance;
}

QColor composed(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    const double b = bottom.alphaF();
    // White at alpha 51 (0.2) over opaque black gives out = 0.2 + 1 * 0.8 = 1 and channels of 0.2
    // * 255 = 51, so the result is an opaque (51, 51, 51).
    const double out = a + b * (1 - a);
    // Two fully transparent colours would otherwise divide by zero in channel().
    if (out <= 0) {
        return QColor(0, 0, 0, 0);
    }
    const auto channel = [&](double t, double u) {
        return int(std::lround((t * a + u * b * (1 - a)) / out * 255));
    };
    return QColor(channel(top.redF(), bottom.redF()), channel(top.greenF(), bottom.greenF()),
                  channel(top.blueF(), bottom.blueF()), int(std::lround(out * 255)));
}

QRect boundsOf(const QImage& image, const std::function<bool(const QColor&)>& painted) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (painted(image.pixelColor(x, y))) {
                // Uniting with the initial null rectangle yields the pixel's own rectangle, so the
                // origin is not drawn in; if no pixel matches, the result stays null.
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

int countOf(const QImage& image, const std::function<bool(const QColor&)>& painted) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += painted(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return count;
}

} // namespace velmo::test
