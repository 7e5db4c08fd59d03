/*
 * Builds the language picker's entries from the offered languages and the session's own.
 */
#include "Screens/Editor/LanguageEntry.h"

#include <Text/LanguageName.h>
#include <algorithm>

namespace velmo::app {

QList<LanguageEntry> LanguageEntry::entries(const QList<LanguageOption>& offered,
                                            const QString& sessionLanguage) {
    QList<LanguageEntry> list;
    const bool listed = std::any_of(offered.begin(), offered.end(), [&](const LanguageOption& option) {
        return option.id == sessionLanguage;
    });
    // With de and en offered and fr in the session, the list is fr, de, en. The added entry has no
    // suffix, and shows its identifier when no English name is found.
    if (!listed)
        list.push_back(
            {sessionLanguage, core::text::englishLanguageName(sessionLanguage).value_or(sessionLanguage)});
    for (const LanguageOption& option : offered)
        list.push_back({option.id, option.isInstalled ? option.name : option.name + notInstalledSuffix});
    return list;
}

} // namespace velmo::app
