/*
 * Maps a linear level to a shaped fill and to a linear percentage: 0.1 gives a fill of about 0.74
 * but 60 percent.
 */
#include "Components/LevelMeterScale.h"

#include <algorithm>
#include <cmath>

namespace velmo::app {

double LevelMeterScale::fill(double level) {
    const double shaped = std::pow(level * gain, exponent);
    // A negative base with a fractional exponent gives NaN, which is taken as silence.
    if (std::isnan(shaped) || shaped <= 0) {
        return 0;
    }
    return std::min(shaped, 1.0);
}

double LevelMeterScale::fillWidth(double level, double barWidth, double minimumWidth) {
    return std::max(barWidth * fill(level), minimumWidth);
}

int LevelMeterScale::percent(double level) {
    const double linear = level * gain;
    if (std::isnan(linear) || linear <= 0) {
        return 0;
    }
    return int(std::min(linear, 1.0) * 100);
}

} // namespace velmo::app
