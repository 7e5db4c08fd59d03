/*
 * Checks that every size fits its header field, then writes the header field by field and appends
 * the samples unchanged.
 */
#include "Audio/WAVEncoder.h"

#include <QtEndian>
#include <cstdint>

namespace velmo::core::WAVEncoder {

namespace {

constexpr qint64 kHeaderBytes = 44;
constexpr qint64 kLimit32 = qint64{1} << 32;

void put32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

std::optional<QByteArray> wav(const QByteArray& pcm16, qint64 sampleRate, int channels) {
    const qint64 dataSize = pcm16.size();
    // Each range is checked before the product it bounds: a rate from outside could overflow.
    if (channels < 0 || channels >= 32768 || sampleRate < 0 || sampleRate >= kLimit32 ||
        dataSize + 36 >= kLimit32) {
        return std::nullopt;
    }
    // Two bytes per sample: 48000 Hz in stereo gives 192000 bytes per second.
    const qint64 byteRate = sampleRate * channels * 2;
    if (byteRate >= kLimit32) {
        return std::nullopt;
    }
    QByteArray out;
    out.reserve(dataSize + kHeaderBytes);
    out.append("RIFF", 4);
    // Counts what follows this field, which is 36 more header bytes and the data: 1000 data bytes
    // give 1036.
    put32(out, static_cast<quint32>(dataSize + 36));
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    // The format chunk has 16 bytes, and its first value, 1, marks integer PCM.
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<quint16>(channels));
    put32(out, static_cast<quint32>(sampleRate));
    put32(out, static_cast<quint32>(byteRate));
    // Bytes per frame; at most 32767 channels give 65534, which still fits 16 bits.
    put16(out, static_cast<quint16>(channels * 2));
    put16(out, 16);
    out.append("data", 4);
    put32(out, static_cast<quint32>(dataSize));
    out.append(pcm16);
    return out;
}

} // namespace velmo::core::WAVEncoder
