/*
 * Feeds arbitrary bytes, decoded as UTF-8, to the config parser and the role reader, ignoring what
 * they return.
 */
#include "Settings/AppConfig.h"

#include <QString>
#include <cstddef>
#include <cstdint>

using velmo::core::AppConfig;

// The build's config.env.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    AppConfig::parse(text);
    AppConfig::jwtRole(text);
    return 0;
}
