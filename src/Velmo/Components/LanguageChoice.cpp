/*
 * Builds the entries of a language picker so that the current value can be shown even when the
 * options lack it.
 */
#include "Components/LanguageChoice.h"

#include "Text/LanguageName.h"

#include <algorithm>

namespace velmo::app {

QList<LanguageChoice> LanguageChoice::make(const QString& current, const QList<LanguageOption>& options) {
    QList<LanguageChoice> choices;
    // This also holds for an empty option list, so the result has at least one entry.
    if (std::none_of(options.begin(), options.end(),
                     [&current](const LanguageOption& option) { return option.id == current; }))
        choices.append({core::text::englishLanguageName(current).value_or(current), current});
    for (const LanguageOption& option : options)
        choices.append(
            {option.isInstalled ? option.name : option.name + QStringLiteral(" (downloads on first use)"),
             option.id});
    return choices;
}

} // namespace velmo::app
