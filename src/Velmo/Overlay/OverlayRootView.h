#pragma once

#include "Overlay/OverlayPieces.h"
#include "Overlay/OverlayRootLayout.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace velmo::core {
class AppSettings;
class LiveSession;
} // namespace velmo::core

namespace velmo::app {

class OverlayContext;

class HiddenButton;
class PieceFade;
class PieceFrames;
class PositionPicker;
class StatusRowGroup;

// The one widget of the overlay panel: it fills the panel and arranges the pieces at the chosen
// anchor with the user's zoom and offset (OverlayRootLayout). The toolbar's move handle drags the
// overlay, which snaps to the nearest anchor when dropped (OverlaySnapping); while the overlay is hidden only
// the pill shows, and while a position is picked only the picker. The chat, the transcript's strip and panel
// and the picker fade in and out. The frames of the interactive pieces go to the actions, so that the panel
// lets the pointer through everywhere else.
//
// Main thread only. Its own state (the drag in progress, the handle's frame, the canvas size)
// lives as long as the widget, so moving it to another window keeps it.
class OverlayRootView : public QWidget {
    Q_OBJECT

public:
    OverlayRootView(core::LiveSession& live, OverlayContext& context, OverlayPieces pieces,
                    QWidget* parent = nullptr);
    ~OverlayRootView() override;

    QWidget* toolbar() const { return pieces_.toolbar; }
    QWidget* answerPanel() const { return answer_; }
    HiddenButton* hiddenButton() const;
    PositionPicker* picker() const;
    PieceFrames& pieceFrames() const { return *frames_; }

    QPointF dragTranslation() const { return dragTranslation_; }
    // The drag handle's last frame: the toolbar, or the pill while hidden.
    QRectF handleFrame() const { return handleFrame_; }
    bool isMoveAnimating() const;
    // Whether a piece (or the picker) is fading in or out.
    bool isFading() const;

    // Moves the pieces by `translation` from where they were when the drag began.
    void followDrag(QPointF translation);
    // Ends a drag with the handle where it lies now.
    void finishDrag();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void adopt(QWidget* piece);
    void followPicking();
    void followHidden();
    void applyScheme();
    void anchorChanged();
    // Applies `change` and lets the pieces that moved glide from their old places over
    // `durationMs` (at once for 0).
    void glideThrough(int durationMs, const std::function<void()>& change);
    void relayout();
    OverlayRootLayout::Frames computeFrames() const;
    // The pieces shown now, the pill among them while hidden.
    QList<QWidget*> placedPieces() const;

    core::LiveSession& live_;
    OverlayContext& context_;
    const core::AppSettings& settings_;
    OverlayPieces pieces_;
    QWidget* answer_ = nullptr;
    StatusRowGroup* statusRows_;
    QPointer<HiddenButton> hiddenButton_;
    QPointer<PositionPicker> picker_;
    QPointer<PieceFade> pickerFade_;
    // The chat enters and leaves growing from 0.98 as it fades; the transcript's strip and panel fade.
    PieceFade* chatFade_ = nullptr;
    PieceFade* stripFade_ = nullptr;
    PieceFade* transcriptFade_ = nullptr;
    PieceFrames* frames_;

    QPointF dragTranslation_;
    QRectF handleFrame_;
    QSizeF canvasSize_;

    // Snapping after a drag moves the overlay at once; any other anchor change glides, and so do
    // the pieces when one appears or goes.
    bool snapping_ = false;
    // Per piece, how far from its new place it started gliding.
    QHash<QWidget*, QPoint> glide_;
    QVariantAnimation* moveAnimation_;
};

} // namespace velmo::app
