#pragma once

#include <QString>

namespace velmo::core::LocalModelServer {

// A model server on this machine as it is usually set up: what both the build configuration and
// the preferences assume until told otherwise.
inline const QString baseURL = QStringLiteral("http://localhost:11434/v1");
inline constexpr qint64 contextTokens = 8192;

} // namespace velmo::core::LocalModelServer
