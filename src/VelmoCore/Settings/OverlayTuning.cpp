/*
 * Holds overlay settings to their ranges and rounds opacity and zoom to their steps.
 */
#include "Settings/OverlayTuning.h"

#include <algorithm>
#include <cmath>

namespace velmo::core::OverlayTuning {

int clampOpacity(int opacity) {
    const int limited = std::clamp(opacity, opacityRange.lowerBound, opacityRange.upperBound);
    // The bounds are multiples of the step, so rounding cannot leave the range: 85 becomes 8.5,
    // then 9, then 90.
    return static_cast<int>(std::round(limited / static_cast<double>(opacityStep))) * opacityStep;
}

int clampFontSizeIndex(int index) {
    return std::clamp(index, 0, static_cast<int>(fontSizes.size()) - 1);
}

double clampZoom(double zoom) {
    if (zoom <= zoomRange.lowerBound) {
        return zoomRange.lowerBound;
    }
    const double limited = std::min(zoom, zoomRange.upperBound);
    // Works in tenths: 1.25 becomes 12.5, then 13, then 1.3.
    return std::round(limited * 10) / 10;
}

double clampAnswerHeight(double height) {
    return std::clamp(height, answerHeightRange.lowerBound, answerHeightRange.upperBound);
}

} // namespace velmo::core::OverlayTuning
