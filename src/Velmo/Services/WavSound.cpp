/*
 * Walks the chunks of a WAV file held in memory and returns at the first data chunk, cut to whole
 * frames. The format chunk must come before it, since its values are needed to check and cut the
 * samples.
 */
#include "Services/WavSound.h"

#include <QFile>
#include <QtEndian>

namespace velmo::app {

namespace {

constexpr quint16 pcmFormat = 1;
// The sound server's limits.
constexpr int maxChannels = 32;
constexpr quint32 maxSampleRate = 384000;

// Does not check bounds; callers make sure that the bytes are there.
quint16 u16(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

} // namespace

std::optional<WavSound> WavSound::parse(const QByteArray& bytes) {
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    WavSound sound;
    bool hasFormat = false;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        // Held in 64 bits because a chunk may claim almost 4 GiB, more than an int can hold.
        const qint64 size = u32(bytes, at + 4);
        const qsizetype body = at + 8;
        const qsizetype available = std::min<qint64>(size, bytes.size() - body);
        if (id == "fmt ") {
            // The length is tested first, as the fields read here and below lie in the first 16
            // bytes.
            if (available < 16 || u16(bytes, body) != pcmFormat || u16(bytes, body + 14) != 16) {
                return std::nullopt;
            }
            sound.channelCount = u16(bytes, body + 2);
            const quint32 rate = u32(bytes, body + 4);
            // A rate above the limit becomes 0, which the data chunk's check refuses.
            sound.sampleRate = rate <= maxSampleRate ? static_cast<int>(rate) : 0;
            hasFormat = true;
        } else if (id == "data") {
            if (!hasFormat || sound.channelCount < 1 || sound.channelCount > maxChannels ||
                sound.sampleRate < 1) {
                return std::nullopt;
            }
            const qsizetype frameBytes = 2 * sound.channelCount;
            // Drops an incomplete last frame: in stereo a frame is 4 bytes, so 1003 bytes become
            // 1000.
            sound.pcm = bytes.mid(body, available - available % frameBytes);
            return sound;
        }
        // Chunks are padded to an even length.
        at = body + size + (size % 2);
    }
    return std::nullopt;
}

std::optional<WavSound> WavSound::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return parse(file.readAll());
}

} // namespace velmo::app
