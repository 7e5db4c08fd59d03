#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace velmo::app {

// The kinds of document the importer reads, as told by a file's extension or first bytes.
enum class DocumentFormat { pdf, plainText, html, rtf, docx, unsupported, unknown };

// The format of a file extension in lower case: `unknown` for one we do not know.
DocumentFormat documentFormatOfExtension(const QString& extension);
// The format of a file of an unknown extension, by what it begins with.
DocumentFormat documentFormatOfContent(const QByteArray& bytes);
// A short name of the format ("pdf", "docx"), and back.
QString documentFormatName(DocumentFormat format);
std::optional<DocumentFormat> documentFormatFromName(const QString& name);

} // namespace velmo::app
