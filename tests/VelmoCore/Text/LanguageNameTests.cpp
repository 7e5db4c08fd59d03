/*
 * Checks that locale identifiers turn into English display names, with a hyphen or an underscore
 * before the region, and that an identifier without a known language gives no name instead of the
 * code echoed back.
 */
#include "Text/LanguageName.h"

#include <gtest/gtest.h>

using velmo::core::text::englishLanguageName;

namespace {

TEST(LanguageName, EnglishNamesFromTheLocaleData) {
    struct Case {
        const char* identifier;
        std::optional<QString> name;
    };
    const std::vector<Case> cases = {
        {"en-US", QStringLiteral("English (United States)")},
        {"en_GB", QStringLiteral("English (United Kingdom)")},
        {"hi-IN", QStringLiteral("Hindi (India)")},
        {"de", QStringLiteral("German")},
        {"xx-YY", std::nullopt},
        {"", std::nullopt},
        {"not a locale", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(englishLanguageName(QString::fromUtf8(c.identifier)), c.name) << c.identifier;
    }
}

} // namespace
