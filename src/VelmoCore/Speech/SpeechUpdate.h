#pragma once

#include <QString>

namespace velmo::core {

// One recogniser result for a stretch of one audio stream.
struct SpeechUpdate {
    // Trimmed; never empty when it comes from the recogniser.
    QString text;
    // False while the recogniser may still revise this stretch.
    bool isFinal = false;
    // Seconds from the first sample of the audio stream.
    double startOffset = 0;
    double endOffset = 0;

    bool operator==(const SpeechUpdate&) const = default;
};

} // namespace velmo::core
