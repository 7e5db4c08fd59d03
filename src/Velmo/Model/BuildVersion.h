#pragma once

#include <QString>
#include <optional>

namespace velmo::app {

// The version the build was given, none in a build that names no version.
std::optional<QString> buildVersion();

} // namespace velmo::app
