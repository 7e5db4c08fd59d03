#include "Live/ScreenCaptureError.h"

namespace velmo::core {

QString ScreenCaptureError::description() const {
    switch (kind) {
    case Kind::noDisplay:
        return QStringLiteral("No display is available to capture.");
    case Kind::encodingFailed:
        return QStringLiteral("The screenshot could not be encoded.");
    case Kind::failed:
        return reason;
    }
    return {};
}

} // namespace velmo::core
