#pragma once

#include "Overlay/AnswerShortcutTexts.h"
#include "Overlay/OverlayPieces.h"

namespace velmo::core {
class LiveSession;
}

namespace velmo::app {

class InputDeviceList;
class OverlayContext;

// Makes the overlay's pieces for a live session: the toolbar, the chat row, the transcript strip
// and panel, and the answer panel naming the global shortcuts' keys. Given to the overlay's window
// controller as its pieces factory; the session and the device list outlive it.
class LiveOverlayPieces {
public:
    LiveOverlayPieces(core::LiveSession& live, InputDeviceList& devices);

    OverlayPieces operator()(OverlayContext& context) const;

    // The answer panel's key texts: those of the shortcuts registered now.
    static AnswerShortcutTexts answerShortcutTexts(const OverlayContext& context);

private:
    core::LiveSession& live_;
    InputDeviceList& devices_;
};

} // namespace velmo::app
