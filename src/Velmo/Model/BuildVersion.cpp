/*
 * Gives the VELMO_VERSION text, or none if the build defines none.
 */
#include "Model/BuildVersion.h"

namespace velmo::app {

std::optional<QString> buildVersion() {
#ifdef VELMO_VERSION
    return QStringLiteral(VELMO_VERSION);
#else
    return std::nullopt;
#endif
}

} // namespace velmo::app
