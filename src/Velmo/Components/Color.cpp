/*
 * Unpacks packed colour numbers and scales opacity, clamping the result.
 */
#include "Components/Color.h"

namespace velmo::app {

QColor rgbColor(quint32 rgb) {
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

QColor withOpacity(QColor color, qreal factor) {
    color.setAlphaF(float(qBound(0.0, color.alphaF() * factor, 1.0)));
    return color;
}

Color Color::fromRgb(quint32 light, quint32 dark) {
    return Color(rgbColor(light), rgbColor(dark));
}

Color Color::withOpacity(qreal factor) const {
    // The member hides the free function of the same name, hence the app:: qualifier.
    return Color(app::withOpacity(light_, factor), app::withOpacity(dark_, factor));
}

} // namespace velmo::app
