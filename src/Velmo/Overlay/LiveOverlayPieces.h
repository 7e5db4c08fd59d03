#pragma once

#include "Components/OverlayActions.h"
#include "Overlay/AnswerShortcutTexts.h"
#include "Overlay/OverlayPieces.h"

namespace velmo::core {
class AppSettings;
class LiveSession;
} // namespace velmo::core

namespace velmo::app {

class InputDeviceList;

// Makes the overlay's pieces for a live session: the toolbar, the chat row, the transcript strip
// and panel, and the answer panel naming the global shortcuts' keys. Given to the overlay's window
// controller as its pieces factory; the session, the preferences and the device list outlive it.
class LiveOverlayPieces {
public:
    LiveOverlayPieces(core::LiveSession& live, core::AppSettings& settings, InputDeviceList& devices);

    OverlayPieces operator()(const OverlayActions& actions) const;

    // The answer panel's key texts, from the shortcut table.
    static AnswerShortcutTexts answerShortcutTexts();

private:
    core::LiveSession& live_;
    core::AppSettings& settings_;
    InputDeviceList& devices_;
};

} // namespace velmo::app
