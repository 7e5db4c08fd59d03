/*
 * Translates between document formats and the extensions, first bytes and short names that stand
 * for them. Two constant tables are searched from the top; the first bytes are tested one
 * signature after another.
 */
#include "Services/DocumentFormat.h"

#include <iterator>

namespace velmo::app {

namespace {

struct Name {
    DocumentFormat format;
    const char* name;
};

// Read in both directions. A format without a row here would get an empty name and could not be
// found by name.
constexpr Name names[] = {
    {DocumentFormat::pdf, "pdf"},         {DocumentFormat::plainText, "text"},
    {DocumentFormat::html, "html"},       {DocumentFormat::rtf, "rtf"},
    {DocumentFormat::docx, "docx"},       {DocumentFormat::unsupported, "unsupported"},
    {DocumentFormat::unknown, "unknown"},
};

struct Extension {
    const char* extension;
    DocumentFormat format;
};

// Compared exactly, so ".pdf" and "PDF" are both unknown. The unsupported ones are listed so that
// the importer refuses them by extension instead of looking at their content.
constexpr Extension extensions[] = {
    {"pdf", DocumentFormat::pdf},
    {"txt", DocumentFormat::plainText},
    {"text", DocumentFormat::plainText},
    {"md", DocumentFormat::plainText},
    {"markdown", DocumentFormat::plainText},
    {"html", DocumentFormat::html},
    {"htm", DocumentFormat::html},
    {"rtf", DocumentFormat::rtf},
    {"docx", DocumentFormat::docx},
    {"doc", DocumentFormat::unsupported},
    {"rtfd", DocumentFormat::unsupported},
};

} // namespace

DocumentFormat documentFormatOfExtension(const QString& extension) {
    for (const Extension& entry : extensions) {
        if (extension == QLatin1String(entry.extension)) {
            return entry.format;
        }
    }
    return DocumentFormat::unknown;
}

DocumentFormat documentFormatOfContent(const QByteArray& bytes) {
    if (bytes.startsWith("%PDF-")) {
        return DocumentFormat::pdf;
    }
    if (bytes.startsWith("{\\rtf")) {
        return DocumentFormat::rtf;
    }
    // The signature of a zip entry, so other zip archives pass as well; they fail later if they
    // lack the Word body part.
    if (bytes.startsWith("PK\x03\x04")) {
        return DocumentFormat::docx;
    }
    return DocumentFormat::unknown;
}

QString documentFormatName(DocumentFormat format) {
    for (const Name& entry : names) {
        if (entry.format == format) {
            return QLatin1String(entry.name);
        }
    }
    return {};
}

// The name "unknown" gives a format; a name not in the table gives none.
std::optional<DocumentFormat> documentFormatFromName(const QString& name) {
    for (const Name& entry : names) {
        if (name == QLatin1String(entry.name)) {
            return entry.format;
        }
    }
    return std::nullopt;
}

} // namespace velmo::app
