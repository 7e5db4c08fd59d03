/*
 * Puts each input on disk as a real file and reads it back by path through DocumentReader, which
 * gives either text or an error. The first byte picks the extension and the rest become the
 * content. Text must be valid UTF-16, not empty and already normalized, while an error must be one
 * of four kinds and name the file. A broken rule aborts the process, which libFuzzer reports as a
 * crash.
 */
#include "Services/DocumentImporter.h"
#include "Services/DocumentReader.h"
#include "fuzz/ValidUTF16.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

using velmo::app::DocumentImporter;
using velmo::app::DocumentImportError;

namespace {

// One folder per process, in memory where the system has it, so that parallel runs keep apart.
const QTemporaryDir& folder() {
    static const QTemporaryDir dir(
        (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
        QStringLiteral("/velmo-import-fuzz-XXXXXX"));
    if (!dir.isValid()) {
        std::abort();
    }
    return dir;
}

// Every reader, and "bin" for a file read by what it begins with.
constexpr const char* extensions[] = {"rtf", "docx", "txt", "md", "html", "pdf", "bin"};

void fail(const char* what, const char* extension) {
    std::fprintf(stderr, "a .%s file: %s\n", extension, what);
    std::abort();
}

} // namespace

// A file of the chosen extension with the rest of the bytes, imported as the user would.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The remainder keeps the index inside the seven extensions: a first byte of 9 gives 9 % 7 =
    // 2, so "txt".
    const char* extension = extensions[data[0] % std::size(extensions)];
    const QString path = folder().filePath(QStringLiteral("document.") + QLatin1String(extension));
    QFile file(path);
    // An input of one byte leaves nothing to write, so the reader then gets an empty file.
    const auto content = reinterpret_cast<const char*>(data + 1);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content, qint64(size - 1)) != qint64(size - 1)) {
        std::abort();
    }
    // Closing flushes QFile's buffer; until then the reader could find the file short.
    file.close();

    const std::atomic<bool> cancelled = false;
    const DocumentImporter::Result text = velmo::app::DocumentReader::readFile(path, cancelled);
    if (text) {
        velmo::fuzz::expectValidUTF16(*text, "imported text");
        if (text->isEmpty()) {
            fail("an empty text was reported as read", extension);
        }
        if (DocumentImporter::normalized(*text) != *text) {
            fail("the text is not normalized", extension);
        }
    } else {
        using Kind = DocumentImportError::Kind;
        const Kind kind = text.error().kind;
        if (kind != Kind::unreadable && kind != Kind::empty && kind != Kind::unpacksTooLarge &&
            kind != Kind::nestedTooDeeply) {
            fail("a small file of a readable kind failed for another reason", extension);
        }
        if (text.error().detail != QFileInfo(path).fileName()) {
            fail("the failure does not name the file", extension);
        }
    }
    return 0;
}
