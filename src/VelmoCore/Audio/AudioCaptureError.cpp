/*
 * Turns sound-server error codes into errors with readable text, and formats an error as one line
 * that prefers the reason to the bare status number.
 */
#include "Audio/AudioCaptureError.h"

#include <pulse/error.h>

namespace velmo::core {

AudioCaptureError AudioCaptureError::soundServer(QString operation, int error) {
    return {std::move(operation), error, QString::fromUtf8(pa_strerror(error))};
}

QString AudioCaptureError::description() const {
    if (!reason.isEmpty())
        return operation + QStringLiteral(" failed: ") + reason;
    return operation + QStringLiteral(" failed (status ") + QString::number(status) + QLatin1Char(')');
}

} // namespace velmo::core
