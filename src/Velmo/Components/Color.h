#pragma once

#include "Components/ColorScheme.h"

#include <QColor>
#include <QtGlobal>

namespace velmo::app {

// A colour that may differ between the light and the dark scheme; it is resolved when painted,
// by the scheme of the window it is drawn in.
class Color {
public:
    // The same colour in both schemes.
    Color(const QColor& both) : light_(both), dark_(both) {}
    Color(const QColor& light, const QColor& dark) : light_(light), dark_(dark) {}

    // Two opaque 0xRRGGBB values (the low 24 bits of each argument).
    static Color fromRgb(quint32 light, quint32 dark);

    QColor resolved(ColorScheme scheme) const { return scheme == ColorScheme::dark ? dark_ : light_; }
    // The colour with its opacity multiplied by `factor`, in both schemes.
    Color withOpacity(qreal factor) const;

    bool operator==(const Color&) const = default;

private:
    QColor light_;
    QColor dark_;
};

// An opaque sRGB colour from 0xRRGGBB.
QColor rgbColor(quint32 rgb);
// `color` with its alpha multiplied by `factor`.
QColor withOpacity(QColor color, qreal factor);

} // namespace velmo::app
