/*
 * Pulls the plain text out of a Word document held in memory, in two stages run by `text()`. The
 * first finds the part `word/document.xml` in the zip archive and unpacks it under the size
 * limits; the second walks that XML once and gathers characters, tabs and line feeds. A failure of
 * the first stage is passed on unchanged. Both stages poll the same `cancelled` flag: between
 * pieces when unpacking, between batches of tokens when reading.
 */
#include "Services/DOCXTextReader.h"

#include "Services/ImportLimits.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <memory>
#include <zip.h>

namespace velmo::app {

namespace {

using core::Unexpected;
using Failure = DOCXTextReader::Failure;

// Elements are matched by namespace and local name, so the prefix a document binds to the
// namespace does not matter.
const QString wordNamespace = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
constexpr const char* bodyPart = "word/document.xml";

// `zip_discard` closes the archive without writing anything back. An open part must be closed
// before its archive, which the order of declaration in `bodyXML` ensures.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Small parts pass at any ratio. A packed size of 0, which also stands for an unknown one, counts
// as 1, so the limit is then the ratio itself instead of 0.
bool packedTooTightly(qint64 unpacked, qint64 packed) {
    return unpacked > ImportLimits::compressionCheckBytes &&
           double(unpacked) > ImportLimits::maximumCompressionRatio * double(std::max<qint64>(packed, 1));
}

// The unpacked body part, read in pieces so that a part that lies about its size is still stopped
// at the limit.
core::Expected<QByteArray, Failure> bodyXML(const QByteArray& docx, const std::atomic<bool>& cancelled) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the bytes with the caller: libzip reads them in place, so `docx` has to outlive
    // the archive.
    zip_source_t* source = zip_source_buffer_create(docx.constData(), zip_uint64_t(docx.size()), 0, &error);
    if (source == nullptr) {
        zip_error_fini(&error);
        return Unexpected{Failure::unreadable};
    }
    // On success the archive takes over the source; on failure it still belongs to us, hence the
    // `zip_source_free` below.
    const std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        return Unexpected{Failure::unreadable};
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive.get(), bodyPart, 0, &stat) != 0) {
        return Unexpected{Failure::unreadable};
    }
    const qint64 packed = (stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? qint64(stat.comp_size) : 0;
    // These sizes are only what the archive claims, so this is an early refusal; the loop below
    // checks the real ones. The unsigned comparison comes first, so no oversized value reaches the
    // cast.
    if ((stat.valid & ZIP_STAT_SIZE) != 0 && (stat.size > zip_uint64_t(ImportLimits::maximumPartBytes) ||
                                              packedTooTightly(qint64(stat.size), packed))) {
        return Unexpected{Failure::unpacksTooLarge};
    }
    const std::unique_ptr<zip_file_t, ZipCloser> file(zip_fopen(archive.get(), bodyPart, 0));
    if (!file) {
        return Unexpected{Failure::unreadable};
    }
    QByteArray xml;
    constexpr qint64 pieceBytes = 1024 * 1024;
    for (;;) {
        if (cancelled) {
            return Unexpected{Failure::cancelled};
        }
        const qsizetype start = xml.size();
        // Grows by a whole piece, then trims to what arrived: from 1048576 bytes, a read of 500
        // gives 2097152, then 1049076.
        xml.resize(start + pieceBytes);
        const zip_int64_t read = zip_fread(file.get(), xml.data() + start, zip_uint64_t(pieceBytes));
        if (read < 0) {
            return Unexpected{Failure::unreadable};
        }
        xml.resize(start + qsizetype(read));
        if (xml.size() > ImportLimits::maximumPartBytes || packedTooTightly(xml.size(), packed)) {
            return Unexpected{Failure::unpacksTooLarge};
        }
        if (read == 0) {
            return xml;
        }
    }
}

// Serves one `read()`: the text and the counters are not reset.
class BodyText {
public:
    explicit BodyText(const std::atomic<bool>& cancelled) : cancelled_(cancelled) {}

    core::Expected<QString, Failure> read(const QByteArray& xml) {
        // From a device the reader decodes a piece at a time; given the bytes, it decodes them all
        // at once, twice their size.
        QBuffer device;
        device.setData(xml);
        device.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&device);
        int tokens = 0;
        while (!reader.atEnd()) {
            // True at every 4096th token, as 4096 & 0xfff is 0.
            if ((++tokens & 0xfff) == 0 && cancelled_) {
                return Unexpected{Failure::cancelled};
            }
            reader.readNext();
            if (reader.namespaceUri() != wordNamespace) {
                continue;
            }
            const QStringView name = reader.name();
            if (reader.isStartElement()) {
                if (name == u"t") {
                    append(reader.readElementText(QXmlStreamReader::IncludeChildElements));
                } else if (name == u"r") {
                    // A depth, not a flag, since a run can hold a text box with runs of its own.
                    // Outside runs, `tab` defines a tab stop and must give no character.
                    ++runs_;
                } else if (runs_ > 0 && name == u"tab") {
                    append(QStringLiteral("\t"));
                } else if (runs_ > 0 && (name == u"br" || name == u"cr")) {
                    append(QStringLiteral("\n"));
                } else if (runs_ > 0 && name == u"noBreakHyphen") {
                    append(QStringLiteral("-"));
                } else if (name == u"tc") {
                    // Only cells after the first get a tab: a, b and c give "a\tb\tc".
                    if (cellsInRow_++ > 0) {
                        text_.append(QLatin1Char('\t'));
                    }
                    cellStarted_ = true;
                    ++cells_;
                } else if (name == u"tr") {
                    cellsInRow_ = 0;
                }
            } else if (reader.isEndElement()) {
                if (name == u"r") {
                    --runs_;
                } else if (name == u"p") {
                    // Within a cell, paragraphs stay on the row's line.
                    if (cells_ > 0) {
                        // Only noted here; `append` adds the space once more text follows.
                        // Paragraphs "a" and "b" give "a b", and an empty last paragraph adds
                        // nothing.
                        cellParagraphEnded_ = true;
                    } else {
                        text_.append(QLatin1Char('\n'));
                    }
                } else if (name == u"tc") {
                    --cells_;
                    // Otherwise the first text after the table would begin with a space.
                    cellParagraphEnded_ = false;
                } else if (name == u"tr") {
                    text_.append(QLatin1Char('\n'));
                }
            }
        }
        // An error also ends the loop, so text gathered from broken XML is dropped here.
        if (reader.hasError()) {
            return Unexpected{Failure::unreadable};
        }
        return text_;
    }

private:
    void append(const QString& text) {
        if (cellParagraphEnded_ && !cellStarted_) {
            text_.append(QLatin1Char(' '));
        }
        cellParagraphEnded_ = false;
        cellStarted_ = false;
        text_.append(text);
    }

    const std::atomic<bool>& cancelled_;
    QString text_;
    int runs_ = 0;
    int cells_ = 0;
    int cellsInRow_ = 0;
    bool cellStarted_ = false;
    bool cellParagraphEnded_ = false;
};

} // namespace

core::Expected<QString, Failure> DOCXTextReader::text(const QByteArray& docx,
                                                      const std::atomic<bool>& cancelled) {
    auto xml = bodyXML(docx, cancelled);
    if (!xml) {
        return Unexpected{xml.error()};
    }
    return BodyText(cancelled).read(*xml);
}

} // namespace velmo::app
