#pragma once

#include <QByteArray>
#include <optional>

namespace velmo::core::WAVEncoder {

// 16-bit PCM bytes (little-endian, interleaved when there are several channels) behind the
// canonical 44-byte RIFF/WAVE header. Nothing when a value does not fit its header field:
// channels outside 0 ... 32767, a sample rate or byte rate outside 32 bits, or data too long for
// the 32-bit chunk size. Pure; safe on any thread.
std::optional<QByteArray> wav(const QByteArray& pcm16, qint64 sampleRate, int channels);

} // namespace velmo::core::WAVEncoder
