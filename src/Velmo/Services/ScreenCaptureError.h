#pragma once

#include <QString>

namespace velmo::app {

// Why a screenshot could not be taken; `description()` is the sentence shown to the user.
struct ScreenCaptureError {
    enum class Kind {
        permissionDenied, // not an X11 session: nothing can be grabbed
        noDisplay,        // no screen to capture
        encodingFailed,   // the JPEG copy could not be made
        captureFailed,    // the X server refused the grab
    };

    Kind kind = Kind::captureFailed;

    static ScreenCaptureError permissionDenied() { return {Kind::permissionDenied}; }
    static ScreenCaptureError noDisplay() { return {Kind::noDisplay}; }
    static ScreenCaptureError encodingFailed() { return {Kind::encodingFailed}; }
    static ScreenCaptureError captureFailed() { return {Kind::captureFailed}; }

    QString description() const;

    bool operator==(const ScreenCaptureError&) const = default;
};

} // namespace velmo::app
