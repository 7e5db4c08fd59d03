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
    // The reader process that parses PDF, Word and RTF documents: how long it may take, how much
    // address space it may map, and how much text it may give.
    static constexpr double readingSeconds = 30;
    static constexpr qint64 maximumReaderBytes = 1536 * megabyte;
    static constexpr qint64 maximumTextBytes = 128 * megabyte;
};

} // namespace velmo::app
