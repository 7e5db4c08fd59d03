#pragma once

#include "Components/LanguageOption.h"

#include <QList>
#include <QString>

namespace velmo::app {

// One entry of a language picker: the text shown and the identifier it stands for.
struct LanguageChoice {
    QString title;
    QString id;

    bool operator==(const LanguageChoice&) const = default;

    // The entries for a picker whose value is `current`: that identifier first, by its English
    // name, when no option has it; then the options in order, marked when not installed yet.
    static QList<LanguageChoice> make(const QString& current, const QList<LanguageOption>& options);
};

} // namespace velmo::app
