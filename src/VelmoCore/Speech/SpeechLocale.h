#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace velmo::core {

// The locale equivalence rule of the recognisers: a locale is served by the supported locale of
// the same identifier, else by a supported locale of the same language (its first subtag), the
// first in `supported` order. Identifiers compare without regard to case, and "_" counts as "-".
std::optional<QString> equivalentSpeechLocale(const QString& locale, const QStringList& supported);

} // namespace velmo::core
