#include "Audio/AudioCaptureError.h"

namespace velmo::core {

QString AudioCaptureError::description() const {
    return operation + QStringLiteral(" failed (status ") + QString::number(status) + QLatin1Char(')');
}

} // namespace velmo::core
