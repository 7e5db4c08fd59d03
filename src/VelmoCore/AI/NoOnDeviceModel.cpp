/*
 * Fails each request with the same assetsUnavailable error, without reading the arguments or
 * calling the snapshot callback, so a caller that skips the availability check still gets an
 * error.
 */
#include "AI/NoOnDeviceModel.h"

namespace velmo::core {

Expected<void, OnDeviceModel::Error> NoOnDeviceModel::respond(const QString&, const QString&,
                                                              const std::optional<QImage>&, const Options&,
                                                              const std::function<bool(const QString&)>&) {
    return Unexpected{Error{Error::Kind::assetsUnavailable,
                            QStringLiteral("No on-device model is installed on this computer.")}};
}

} // namespace velmo::core
