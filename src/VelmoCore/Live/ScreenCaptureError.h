#pragma once

#include <QString>

namespace velmo::core {

// Why a screenshot could not be taken, with the sentence shown to the user.
struct ScreenCaptureError {
    enum class Kind {
        permissionDenied, // not an X11 session: nothing can be grabbed
        noDisplay,        // no screen to capture
        encodingFailed,   // the JPEG copy could not be made
        captureFailed,    // the X server refused the grab
        failed,           // another capturer's failure, in its own words
    };

    Kind kind = Kind::captureFailed;
    // The capturer's own text of the failure (failed); empty otherwise.
    QString reason;

    static ScreenCaptureError permissionDenied() { return {Kind::permissionDenied, {}}; }
    static ScreenCaptureError noDisplay() { return {Kind::noDisplay, {}}; }
    static ScreenCaptureError encodingFailed() { return {Kind::encodingFailed, {}}; }
    static ScreenCaptureError captureFailed() { return {Kind::captureFailed, {}}; }
    static ScreenCaptureError failed(QString reason) { return {Kind::failed, std::move(reason)}; }

    QString description() const;

    bool operator==(const ScreenCaptureError&) const = default;
};

} // namespace velmo::core
