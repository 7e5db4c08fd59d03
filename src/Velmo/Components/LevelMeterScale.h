#pragma once

namespace velmo::app {

// How a linear input level (RMS, 0 for silence) becomes the fill of a level meter: quiet speech
// already moves the bar, because the level is amplified by 6 and shaped by a power of 0.6.
class LevelMeterScale {
public:
    LevelMeterScale() = delete;

    static constexpr double gain = 6.0;
    static constexpr double exponent = 0.6;
    static constexpr double minimumFillPoints = 2.0;

    // The filled share of the bar, 0 to 1; negative or invalid levels count as silence.
    static double fill(double level);
    // The filled width on a bar `barWidth` wide: at least the minimum sliver.
    static double fillWidth(double level, double barWidth, double minimumWidth = minimumFillPoints);
    // The level as a whole percentage of the meter's range, truncated (linear, not shaped).
    static int percent(double level);
};

} // namespace velmo::app
