#include "Services/RTFTextReader.h"
#include "fuzz/ValidUTF16.h"

#include <QByteArray>
#include <atomic>
#include <cstddef>
#include <cstdint>

using velmo::app::RTFTextReader;

// RTF files as imported: any bytes give text or a failure, the text whole characters.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray rtf(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::atomic<bool> cancelled = false;
    if (const auto text = RTFTextReader::text(rtf, cancelled)) {
        velmo::fuzz::expectValidUTF16(*text, "RTF text");
    }
    return 0;
}
