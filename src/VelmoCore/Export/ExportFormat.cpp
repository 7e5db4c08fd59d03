/*
 * Maps each export format to the name shown for it and to its file extension.
 */
#include "Export/ExportFormat.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

QString title(ExportFormat format) {
    switch (format) {
    case ExportFormat::markdown:
        return u"Markdown"_s;
    case ExportFormat::plainText:
        return u"Plain text"_s;
    case ExportFormat::json:
        return u"JSON"_s;
    }
    // Reached only by a value outside the enum; without a default label, compilers can warn of an
    // unhandled case.
    return {};
}

QString fileExtension(ExportFormat format) {
    switch (format) {
    case ExportFormat::markdown:
        return u"md"_s;
    case ExportFormat::plainText:
        return u"txt"_s;
    case ExportFormat::json:
        return u"json"_s;
    }
    return {};
}

} // namespace velmo::core
