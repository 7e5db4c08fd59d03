#pragma once

#include "Services/RecognizedLine.h"

#include <QString>
#include <vector>

namespace velmo::app {

// Lays recognised lines out in reading order: rows from the top down, each row's pieces from left
// to right. Pure; safe from any thread.
class RecognizedTextLayout {
public:
    // Lines at or below this confidence are left out.
    static constexpr double minimumConfidence = 0.3;
    // Two lines share a row when their vertical middles differ by less than this share of the
    // taller one's height.
    static constexpr double rowTolerance = 0.6;

    RecognizedTextLayout() = delete;

    // The rows joined by line feeds, the pieces of a row by two spaces; empty without lines.
    static QString text(std::vector<RecognizedLine> lines);
};

} // namespace velmo::app
