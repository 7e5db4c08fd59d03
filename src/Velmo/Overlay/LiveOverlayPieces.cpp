#include "Overlay/LiveOverlayPieces.h"

#include "Overlay/AnswerPanel.h"
#include "Overlay/ChatRow.h"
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
    pieces.answerPanel = [&live = live_, &context, texts = answerShortcutTexts()](bool top) {
        return static_cast<QWidget*>(new AnswerPanel(live, context, top, texts));
    };
    return pieces;
}

AnswerShortcutTexts LiveOverlayPieces::answerShortcutTexts() {
    return {display(HotkeyAction::previousAnswer), display(HotkeyAction::nextAnswer),
            display(HotkeyAction::clearAnswers)};
}

} // namespace velmo::app
