#pragma once

#include <QByteArray>
#include <optional>

namespace velmo::core {

// Synthesised speech: mono 16-bit signed little-endian samples as the service sent them.
struct SynthesizedSpeech {
    QByteArray pcm;
    qint64 sampleRate = 0;

    // Whole samples over the rate (a rate below 1 counts as 1).
    double duration() const;
    // The samples behind the canonical WAV header; nothing when the rate does not fit the header.
    std::optional<QByteArray> wav() const;

    bool operator==(const SynthesizedSpeech&) const = default;
};

} // namespace velmo::core
