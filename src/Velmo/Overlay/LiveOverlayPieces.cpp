#include "Overlay/LiveOverlayPieces.h"

#include "Overlay/AnswerPanel.h"
#include "Overlay/ChatRow.h"
#include "Overlay/OverlayToolbar.h"
#include "Overlay/TranscriptPanel.h"
#include "Overlay/TranscriptStrip.h"
#include "Services/HotkeyAction.h"

namespace velmo::app {

LiveOverlayPieces::LiveOverlayPieces(core::LiveSession& live, core::AppSettings& settings,
                                     InputDeviceList& devices)
    : live_(live), settings_(settings), devices_(devices) {}

OverlayPieces LiveOverlayPieces::operator()(const OverlayActions& actions) const {
    OverlayPieces pieces;
    pieces.toolbar = new OverlayToolbar(live_, settings_, actions, devices_);
    pieces.chat = new ChatRow(live_, settings_);
    pieces.strip = new TranscriptStrip(live_, settings_);
    pieces.transcriptPanel = new TranscriptPanel(live_, settings_);
    pieces.answerPanel = [&live = live_, &settings = settings_, texts = answerShortcutTexts()](bool top) {
        return static_cast<QWidget*>(new AnswerPanel(live, settings, top, texts));
    };
    return pieces;
}

AnswerShortcutTexts LiveOverlayPieces::answerShortcutTexts() {
    return {display(HotkeyAction::previousAnswer), display(HotkeyAction::nextAnswer),
            display(HotkeyAction::clearAnswers)};
}

} // namespace velmo::app
