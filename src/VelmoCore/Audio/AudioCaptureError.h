#pragma once

#include <QString>
#include <QtGlobal>

namespace velmo::core {

// A failed step of starting a capture: what was being done and the status it failed with.
struct AudioCaptureError {
    QString operation;
    qint32 status = 0;

    // The big-endian value of four ASCII characters, the form of the named statuses ("stop").
    static constexpr qint32 fourCharCode(const char (&code)[5]) {
        return static_cast<qint32>((quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16) |
                                   (quint32(quint8(code[2])) << 8) | quint32(quint8(code[3])));
    }

    // The operation, " failed (status ", the status in signed decimal and ")".
    QString description() const;

    bool operator==(const AudioCaptureError&) const = default;
};

} // namespace velmo::core
