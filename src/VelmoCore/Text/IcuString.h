#pragma once

#include <QString>
#include <QStringView>
#include <unicode/unistr.h>

namespace velmo::core::text {

// Bridges between Qt's and ICU's strings, which hold the same UTF-16 code units.

// A read-only ICU string over the text's own buffer, without a copy: the text must stay alive and
// unchanged while it is used.
icu::UnicodeString icuAlias(QStringView text);
// A copy that ICU may change in place.
icu::UnicodeString icuCopy(QStringView text);
QString toQString(const icu::UnicodeString& text);

} // namespace velmo::core::text
