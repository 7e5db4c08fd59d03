#pragma once

#include <QString>
#include <QtGlobal>
#include <utility>

namespace velmo::core {

// A failed step of starting a capture: what was being done, the status it failed with and, when
// known, the fault in words.
struct AudioCaptureError {
    AudioCaptureError() = default;
    AudioCaptureError(QString operation, qint32 status, QString reason = {})
        : operation(std::move(operation)), status(status), reason(std::move(reason)) {}

    QString operation;
    qint32 status = 0;
    QString reason;

    // A step the sound server refused: `error` is its error code, named by the server's own text.
    static AudioCaptureError soundServer(QString operation, int error);

    // The big-endian value of four ASCII characters, the form of the named statuses ("stop").
    static constexpr qint32 fourCharCode(const char (&code)[5]) {
        return static_cast<qint32>((quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16) |
                                   (quint32(quint8(code[2])) << 8) | quint32(quint8(code[3])));
    }

    // The operation, " failed: " and the reason; without a reason, the operation, " failed (status ",
    // the status in signed decimal and ")".
    QString description() const;

    bool operator==(const AudioCaptureError&) const = default;
};

} // namespace velmo::core
