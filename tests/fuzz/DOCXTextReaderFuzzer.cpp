#include "Services/DOCXTextReader.h"
#include "fuzz/ValidUTF16.h"

#include <QByteArray>
#include <atomic>
#include <cstddef>
#include <cstdint>

using velmo::app::DOCXTextReader;

// The bytes as a whole .docx file: the zip reader and its unpacking limits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray docx(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::atomic<bool> cancelled = false;
    if (const auto text = DOCXTextReader::text(docx, cancelled)) {
        velmo::fuzz::expectValidUTF16(*text, "DOCX text");
    }
    return 0;
}
