#pragma once

#include "Services/PermissionState.h"

#include <QString>

namespace velmo::app {

// "Allowed", "Not allowed", "Not requested yet" or "Not checked yet".
QString permissionText(PermissionState state);

} // namespace velmo::app
