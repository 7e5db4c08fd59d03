/*
 * Checks how a requested locale is matched to a supported one: by its own identifier first, then
 * by language, else not at all.
 */
#include "Speech/SpeechLocale.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace velmo::core;

namespace {

TEST(SpeechLocale, ServesALocaleByItsOwnIdentifierElseByItsLanguage) {
    const QStringList supported{"en-US", "fr-FR", "fr-CA", "pt-BR"};
    // EN_us matches despite its case and underscore, while a lone "e" is no prefix match for
    // "en-US".
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {"en-US", "en-US"},      {"en-GB", "en-US"}, {"en", "en-US"},     {"EN_us", "en-US"},
        {"en-AU", "en-US"},      {"fr-CA", "fr-CA"}, {"fr-BE", "fr-FR"},  {"pt-PT", "pt-BR"},
        {"de-DE", std::nullopt}, {"", std::nullopt}, {"e", std::nullopt},
    };
    for (const auto& [locale, expected] : cases) {
        EXPECT_EQ(equivalentSpeechLocale(locale, supported), expected) << locale.toStdString();
    }
    EXPECT_EQ(equivalentSpeechLocale("en-US", {}), std::nullopt);
}

} // namespace
