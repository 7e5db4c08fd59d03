/*
 * Maps each permission state to a fixed phrase; unknown leaves the switch and shares the final
 * return with values outside the enum.
 */
#include "Services/PermissionText.h"

namespace velmo::app {

QString permissionText(PermissionState state) {
    switch (state) {
    case PermissionState::granted:
        return QStringLiteral("Allowed");
    case PermissionState::denied:
        return QStringLiteral("Not allowed");
    case PermissionState::notDetermined:
        return QStringLiteral("Not requested yet");
    case PermissionState::unknown:
        break;
    }
    return QStringLiteral("Not checked yet");
}

} // namespace velmo::app
