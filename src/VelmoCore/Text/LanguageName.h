#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace velmo::core::text {

// The English display name of a locale identifier such as "en-US" or "en_US" ("English (United
// States)"), from ICU's locale data; nothing when ICU knows no name for its language.
std::optional<QString> englishLanguageName(QStringView identifier);

} // namespace velmo::core::text
