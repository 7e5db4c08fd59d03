#pragma once

#include <QString>

namespace velmo::core {

// Why a screenshot could not be taken, with the sentence shown to the user.
struct ScreenCaptureError {
    enum class Kind { noDisplay, encodingFailed, failed };

    Kind kind = Kind::failed;
    // The platform's own text of the failure (failed); empty otherwise.
    QString reason;

    static ScreenCaptureError noDisplay() { return {Kind::noDisplay, {}}; }
    static ScreenCaptureError encodingFailed() { return {Kind::encodingFailed, {}}; }
    // A failure of the platform's capture, passed on in its own words.
    static ScreenCaptureError failed(QString reason) { return {Kind::failed, std::move(reason)}; }

    QString description() const;

    bool operator==(const ScreenCaptureError&) const = default;
};

} // namespace velmo::core
