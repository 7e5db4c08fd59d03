/*
 * Joins the supported and the installed identifiers into a sorted list of named options, comparing
 * both in hyphenated form.
 */
#include "Components/LanguageOption.h"

#include "Text/LanguageName.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>

namespace velmo::app {

namespace {

QString bcp47(const QString& identifier) {
    QString tag = identifier;
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    return tag;
}

} // namespace

QList<LanguageOption> LanguageOption::make(const QStringList& supported, const QStringList& installed) {
    // Both lists go through bcp47 first; otherwise en_US in one and en-US in the other would count
    // as different languages.
    QSet<QString> installedIds;
    for (const QString& identifier : installed) {
        installedIds.insert(bcp47(identifier));
    }
    QList<LanguageOption> options;
    options.reserve(supported.size());
    for (const QString& identifier : supported) {
        const QString id = bcp47(identifier);
        options.append({id, core::text::englishLanguageName(id).value_or(id), installedIds.contains(id)});
    }
    // The names are English, so they are collated by English rules, the same on every machine.
    QCollator collator{QLocale(QLocale::English)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(options.begin(), options.end(),
                     [&collator](const LanguageOption& a, const LanguageOption& b) {
                         // Installed options come first whatever their names; names decide only
                         // within a group, and equal names keep the supported order.
                         if (a.isInstalled != b.isInstalled) {
                             return a.isInstalled;
                         }
                         return collator.compare(a.name, b.name) < 0;
                     });
    return options;
}

// Hashes the same fields that operator== compares, so equal options get equal hashes.
size_t qHash(const LanguageOption& option, size_t seed) {
    return qHashMulti(seed, option.id, option.name, option.isInstalled);
}

} // namespace velmo::app
