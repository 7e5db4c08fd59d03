#pragma once

#include "Components/LanguageOption.h"

#include <QList>
#include <QString>

namespace velmo::app {

// One entry of the session's language picker: the identifier it stores and the title it shows.
struct LanguageEntry {
    QString value;
    QString title;

    bool operator==(const LanguageEntry&) const = default;

    static inline const QString notInstalledSuffix = QStringLiteral(" (downloads on first use)");

    // The offered languages in their order, led by the session's own language when none of them
    // is it, so that a language the recogniser does not list (yet) is kept and shown.
    static QList<LanguageEntry> entries(const QList<LanguageOption>& offered, const QString& sessionLanguage);
};

} // namespace velmo::app
