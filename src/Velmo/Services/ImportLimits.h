#pragma once

#include <QtGlobal>

namespace velmo::app {

// The bounds of document and web-page import: what a hostile or broken file or site can make the
// importer read, unpack, follow or wait for.
struct ImportLimits {
    static constexpr qint64 megabyte = 1024 * 1024;
    static constexpr qint64 maximumFileBytes = 25 * megabyte;
    static constexpr qint64 maximumPageBytes = 5 * megabyte;
    static constexpr int maximumRedirects = 5;
    static constexpr double webTimeoutSeconds = 20;
    // A part of a Word document, unpacked; and the most it may have been packed, once it is large
    // enough for packing to matter.
    static constexpr qint64 maximumPartBytes = 50 * megabyte;
    static constexpr double maximumCompressionRatio = 100;
    static constexpr qint64 compressionCheckBytes = megabyte;
    static constexpr int maximumGroupDepth = 128;
};

} // namespace velmo::app
