/*
 * Builds one set of overlay widgets bound to a session and a context. Four are created at once;
 * the answer panel is handed over as a function instead, and each call of it makes a new panel.
 */
#include "Overlay/LiveOverlayPieces.h"

#include "Overlay/AnswerPanel.h"
#include "Overlay/ChatRow.h"
#include "Overlay/OverlayContext.h"
#include "Overlay/OverlayToolbar.h"
#include "Overlay/TranscriptPanel.h"
#include "Overlay/TranscriptStrip.h"
#include "Services/HotkeyAction.h"

namespace velmo::app {

LiveOverlayPieces::LiveOverlayPieces(core::LiveSession& live, InputDeviceList& devices)
    : live_(live), devices_(devices) {}

OverlayPieces LiveOverlayPieces::operator()(OverlayContext& context) const {
    OverlayPieces pieces;
    pieces.toolbar = new OverlayToolbar(live_, context, devices_);
    pieces.chat = new ChatRow(live_, context);
    pieces.strip = new TranscriptStrip(live_, context);
    pieces.transcriptPanel = new TranscriptPanel(live_, context);
    // Captures the session itself rather than this object, so the function stays usable after the
    // factory is gone, as long as the session and the context live.
    pieces.answerPanel = [&live = live_, &context](bool top) {
        auto* panel = new AnswerPanel(live, context, top, answerShortcutTexts(context));
        // The panel is the connection's receiver, so the connection ends when the panel is
        // destroyed and its pointer is not used afterwards.
        QObject::connect(&context, &OverlayContext::shortcutsChanged, panel,
                         [panel, &context] { panel->setShortcuts(answerShortcutTexts(context)); });
        return static_cast<QWidget*>(panel);
    };
    return pieces;
}

AnswerShortcutTexts LiveOverlayPieces::answerShortcutTexts(const OverlayContext& context) {
    return {context.keysOf(HotkeyAction::previousAnswer), context.keysOf(HotkeyAction::nextAnswer),
            context.keysOf(HotkeyAction::clearAnswers)};
}

} // namespace velmo::app
