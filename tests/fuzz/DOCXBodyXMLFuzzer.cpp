/*
 * Wraps each input as the body part of an in-memory archive and runs the text reader on it.
 * Extracted text must be valid UTF-16, and the only failure allowed is "unreadable"; anything else
 * aborts. Trouble while building the archive aborts too, so it cannot pass for a reader result.
 */
#include "Services/DOCXTextReader.h"
#include "fuzz/ValidUTF16.h"

#include <QByteArray>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <zip.h>

using velmo::app::DOCXTextReader;

namespace {

// A .docx archive whose body part is `xml`, built in memory.
QByteArray docxWithBody(const QByteArray& xml) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = memory == nullptr ? nullptr : zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (archive == nullptr) {
        std::abort();
    }
    // zip_close releases the archive's own reference to this source, so an extra one is taken to
    // read the finished bytes afterwards; zip_source_free below gives it back.
    zip_source_keep(memory);
    // The final 0 leaves the buffer with the caller; libzip reads it only in zip_close, so xml
    // must live until then.
    zip_source_t* body = zip_source_buffer(archive, xml.constData(), zip_uint64_t(xml.size()), 0);
    if (body == nullptr || zip_file_add(archive, "word/document.xml", body, ZIP_FL_OVERWRITE) < 0) {
        std::abort();
    }
    if (zip_close(archive) != 0) {
        std::abort();
    }
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_source_stat(memory, &stat) == 0 && zip_source_open(memory) == 0) {
        bytes.resize(qsizetype(stat.size));
        if (zip_source_read(memory, bytes.data(), stat.size) != zip_int64_t(stat.size)) {
            std::abort();
        }
        zip_source_close(memory);
    }
    zip_source_free(memory);
    return bytes;
}

} // namespace

// The bytes as the body part of a well-formed archive, so that every input reaches the XML reader.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray xml(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::atomic<bool> cancelled = false;
    const auto text = DOCXTextReader::text(docxWithBody(xml), cancelled);
    if (text) {
        velmo::fuzz::expectValidUTF16(*text, "DOCX body text");
    } else if (text.error() != DOCXTextReader::Failure::unreadable) {
        std::fprintf(stderr, "a %lld-byte body part was refused as too large\n",
                     static_cast<long long>(size));
        std::abort();
    }
    return 0;
}
