/*
 * Gives the user's sentence for a capture failure: fixed text for four kinds, the capturer's own
 * words for the last.
 */
#include "Live/ScreenCaptureError.h"

namespace velmo::core {

QString ScreenCaptureError::description() const {
    switch (kind) {
    case Kind::permissionDenied:
        return QStringLiteral("TalkZaffo may not record the screen yet. Screenshots need an X11 session: log "
                              "in to one, then quit and reopen TalkZaffo.");
    case Kind::noDisplay:
        return QStringLiteral("No display is available to capture.");
    case Kind::encodingFailed:
        return QStringLiteral("The screenshot could not be encoded.");
    case Kind::captureFailed:
        return QStringLiteral("The screen could not be captured.");
    // The reason is passed on unchanged, so it must already be a sentence fit for the user.
    case Kind::failed:
        return reason;
    }
    // Reached only by a value outside the enumeration.
    return {};
}

} // namespace velmo::core
