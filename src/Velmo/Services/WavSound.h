#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace velmo::app {

// A short sound from a WAV file: 16-bit little-endian PCM, channels interleaved.
struct WavSound {
    int sampleRate = 0;
    int channelCount = 0;
    QByteArray pcm;

    // Nothing unless the bytes are a RIFF/WAVE file of 16-bit PCM with a format and a data chunk
    // (other chunks are skipped). A data chunk longer than the file is cut to what is there.
    static std::optional<WavSound> parse(const QByteArray& bytes);
    static std::optional<WavSound> read(const QString& path);
};

} // namespace velmo::app
