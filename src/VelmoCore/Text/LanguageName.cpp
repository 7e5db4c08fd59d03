/*
 * Parses the identifier as a language tag with ICU, checks that its language has an English name,
 * then returns the full display name.
 */
#include "Text/LanguageName.h"

#include "Text/IcuString.h"

#include <unicode/locid.h>

namespace velmo::core::text {

std::optional<QString> englishLanguageName(QStringView identifier) {
    QString tag = identifier.toString();
    // ICU's tag parser expects hyphens, so "en_US" becomes "en-US".
    tag.replace(u'_', u'-');
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(tag.toStdString(), status);
    if (U_FAILURE(status) || locale.isBogus() || *locale.getLanguage() == '\0') {
        return std::nullopt;
    }
    // The language is tested alone, since the full name could look valid through its region only.
    icu::UnicodeString language;
    locale.getDisplayLanguage(icu::Locale::getEnglish(), language);
    // Without data ICU falls back to the code itself.
    if (language.isEmpty() || language == icu::UnicodeString(locale.getLanguage())) {
        return std::nullopt;
    }
    icu::UnicodeString name;
    locale.getDisplayName(icu::Locale::getEnglish(), name);
    return toQString(name);
}

} // namespace velmo::core::text
