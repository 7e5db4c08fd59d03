#pragma once

#include <QRectF>
#include <QString>

namespace velmo::app {

// One line of text found on an image: its text, how sure the recogniser is (0 ... 1), and its box
// in normalised image coordinates (0 ... 1, origin at the lower left, y upward).
struct RecognizedLine {
    QString text;
    double confidence = 0;
    QRectF box;

    bool operator==(const RecognizedLine&) const = default;
};

} // namespace velmo::app
