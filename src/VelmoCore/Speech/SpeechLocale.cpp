/*
 * Picks the supported locale for a requested one in two passes, first by whole identifier, then by
 * language alone.
 */
#include "Speech/SpeechLocale.h"

namespace velmo::core {

namespace {

QString canonical(const QString& identifier) {
    return identifier.trimmed().replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
}

QString language(const QString& canonicalIdentifier) {
    return canonicalIdentifier.section(QLatin1Char('-'), 0, 0);
}

} // namespace

std::optional<QString> equivalentSpeechLocale(const QString& locale, const QStringList& supported) {
    const QString wanted = canonical(locale);
    if (wanted.isEmpty()) {
        return std::nullopt;
    }
    for (const QString& candidate : supported) {
        if (canonical(candidate) == wanted) {
            return candidate;
        }
    }
    // With "en_GB" wanted and "de-DE", "en-US" supported, the first pass finds no "en-gb"; here
    // "en" matches and "en-US" is returned in its original spelling.
    const QString wantedLanguage = language(wanted);
    for (const QString& candidate : supported) {
        if (language(canonical(candidate)) == wantedLanguage) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace velmo::core
