#pragma once

#include "Models/TranscriptSegment.h"

#include <QString>

// The segments the crash writer saves, so the test can tell an intact one from a damaged one.
namespace velmo::test::crash {

inline QString sessionID() {
    return QStringLiteral("crash-session");
}

inline core::TranscriptSegment segment(int index) {
    // Lengths from a few characters to beyond a page, so that some rows overflow.
    const auto length = 8 + (qint64(index) * 7919) % 6000;
    QString text = QStringLiteral("segment %1: ").arg(index);
    while (text.size() < length)
        text += QChar(char16_t(u'a' + (text.size() + index) % 26));
    return core::TranscriptSegment{QStringLiteral("segment-%1").arg(index),
                                   sessionID(),
                                   index % 2 ? core::Speaker::me : core::Speaker::them,
                                   text,
                                   1700000000.0 + index,
                                   1700000000.5 + index};
}

} // namespace velmo::test::crash
