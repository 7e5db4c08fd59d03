#pragma once

#include <array>

namespace velmo::core::OverlayTuning {

// Both bounds belong to the range.
template <typename T> struct ClosedRange {
    T lowerBound;
    T upperBound;
};

// Percent.
inline constexpr ClosedRange<int> opacityRange{20, 100};
inline constexpr int opacityStep = 10;
inline constexpr int defaultOpacity = 80;

// Points, by font-size index.
inline constexpr std::array<double, 4> fontSizes{12, 14, 16, 19};
inline constexpr int defaultFontSizeIndex = 1;

inline constexpr ClosedRange<double> zoomRange{0.7, 1.6};
inline constexpr double zoomStep = 0.1;

// Height of the answer panel, points.
inline constexpr ClosedRange<double> answerHeightRange{180, 900};
inline constexpr double defaultAnswerHeight = 380;

// Each holds a value to its range. Opacity and zoom are then rounded to the nearest step, halves
// away from zero; the answer height stays unrounded.
int clampOpacity(int opacity);
int clampFontSizeIndex(int index);
double clampZoom(double zoom);
double clampAnswerHeight(double height);

} // namespace velmo::core::OverlayTuning
