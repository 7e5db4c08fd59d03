#pragma once

#include <QString>

namespace velmo::core {

// One hypothesis of a recogniser for a stretch of its input, as the back-end gives it: the text
// may be untrimmed or empty. Times are seconds from the first sample fed to the session.
struct RecognitionResult {
    QString text;
    bool isFinal = false;
    double start = 0;
    double end = 0;

    bool operator==(const RecognitionResult&) const = default;
};

} // namespace velmo::core
