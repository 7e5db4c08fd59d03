#pragma once

#include <QWidget>
#include <functional>

namespace velmo::app {

// The pieces the overlay's root view arranges, built by whoever composes the overlay. The root
// takes them over as its children and shows each one only while it belongs on screen; each is
// laid out at the size it reports (its size hint, within its limits), already zoomed.
struct OverlayPieces {
    // The bar at the column's end, whose frame is the handle's for snapping. When it is an
    // OverlayToolbar, its move handle drags the overlay.
    QWidget* toolbar = nullptr;
    // Shown while the chat is open.
    QWidget* chat = nullptr;
    // Shown while the transcript is visible and minimised.
    QWidget* strip = nullptr;
    // Shown beside the answers while the transcript is visible and not minimised.
    QWidget* transcriptPanel = nullptr;
    // Builds the answer panel for the anchor's row (true for the top row), once; the panel follows
    // the anchor to the other row itself.
    std::function<QWidget*(bool anchoredAtTop)> answerPanel;
};

} // namespace velmo::app
