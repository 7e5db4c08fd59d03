/*
 * Passes UTF-16 between Qt and ICU by reinterpreting the code-unit pointer, so nothing is
 * transcoded.
 */
#include "Text/IcuString.h"

namespace velmo::core::text {

icu::UnicodeString icuAlias(QStringView text) {
    // False tells ICU that the buffer need not end in a NUL, as a view may stop mid-string.
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

icu::UnicodeString icuCopy(QStringView text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString toQString(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace velmo::core::text
