/*
 * Takes a sample rate, a channel count and samples from the input, encodes them, and checks the
 * result's length, two header fields and sample bytes against what went in. The encoder may refuse
 * a combination.
 */
#include "Audio/WAVEncoder.h"

#include <QByteArray>
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace velmo::core;

// A cloud voice reply: the sample rate and channel count of its content type (any value a header
// can give), then the samples.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qint64 rate = 0;
    qint32 channels = 0;
    if (size < sizeof rate + sizeof channels) {
        return 0;
    }
    // Copied rather than cast, since the input need not be aligned for a qint64.
    std::memcpy(&rate, data, sizeof rate);
    std::memcpy(&channels, data + sizeof rate, sizeof channels);
    const QByteArray pcm(reinterpret_cast<const char*>(data) + sizeof rate + sizeof channels,
                         static_cast<qsizetype>(size - sizeof rate - sizeof channels));
    const auto wav = WAVEncoder::wav(pcm, rate, channels);
    if (!wav) {
        return 0;
    }
    const auto field = [&](int offset) { return qFromLittleEndian<quint32>(wav->constData() + offset); };
    // The length comes first so that the field reads stay inside the data. At 16000 Hz with 2
    // channels, offset 28 must hold 16000 * 2 * 2 = 64000. Comparing in 64 bits exposes a rate cut
    // down to fit its field.
    const bool consistent =
        wav->size() == pcm.size() + 44 && field(24) == static_cast<quint64>(rate) &&
        static_cast<quint64>(field(28)) == static_cast<quint64>(rate) * static_cast<quint64>(channels) * 2 &&
        wav->mid(44) == pcm;
    if (!consistent) {
        std::abort();
    }
    return 0;
}
