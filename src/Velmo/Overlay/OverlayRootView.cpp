/*
 * Arranges the overlay's pieces as its children and keeps them in step with the session, the
 * settings and the drag. Changes end in relayout(), which reads the current state, sets what is
 * visible and then places the picker, the hidden pill or the column. Changes that should be seen
 * as movement go through glideThrough(), which lets moveAnimation_ shrink each piece's distance
 * from its old position. During a drag dragTranslation_ is added to the stored offset, until
 * finishDrag() stores the snapped position through the context.
 */
#include "Overlay/OverlayRootView.h"

#include "Components/AnimationTiming.h"
#include "Components/ColorScheme.h"
#include "Components/PieceFrames.h"
#include "Components/SchemePalette.h"
#include "Live/LiveSession.h"
#include "Overlay/HiddenButton.h"
#include "Overlay/OverlayContext.h"
#include "Overlay/OverlaySnapping.h"
#include "Overlay/OverlayToolbar.h"
#include "Overlay/PieceFade.h"
#include "Overlay/PositionPicker.h"
#include "Overlay/StatusRowGroup.h"
#include "Settings/AppSettings.h"

#include <QEvent>
#include <QVariantAnimation>

namespace velmo::app {

namespace {

// A hidden piece reports an invalid size, which the layout leaves out. isHidden() asks about the
// piece itself and not its ancestors, so sizes are right even before the window is shown. The
// maximum is applied last and wins: a hint of 300 with a minimum of 320 and a maximum of 310 gives
// 310.
QSizeF reportedSize(const QWidget* piece) {
    if (!piece || piece->isHidden()) {
        return {};
    }
    return QSizeF(piece->sizeHint().expandedTo(piece->minimumSize()).boundedTo(piece->maximumSize()));
}

PieceFade* fadeOf(QWidget* piece, qreal fromScale = 1) {
    return piece ? new PieceFade(piece, fromScale) : nullptr;
}

} // namespace

OverlayRootView::OverlayRootView(core::LiveSession& live, OverlayContext& context, OverlayPieces pieces,
                                 QWidget* parent)
    : QWidget(parent), live_(live), context_(context), settings_(context.settings()),
      pieces_(std::move(pieces)), statusRows_(new StatusRowGroup(live, context, this)),
      frames_(new PieceFrames(this)), moveAnimation_(new QVariantAnimation(this)) {
    for (QWidget* piece : {pieces_.toolbar, pieces_.chat, pieces_.strip, pieces_.transcriptPanel}) {
        adopt(piece);
    }
    if (auto* bar = qobject_cast<OverlayToolbar*>(pieces_.toolbar)) {
        connect(bar, &OverlayToolbar::moveDragged, this, &OverlayRootView::followDrag);
        connect(bar, &OverlayToolbar::moveDragEnded, this, [this](QPointF translation) {
            // The release can lie beyond the last move, so the final translation is laid out
            // first: finishDrag() snaps handleFrame_, which relayout() updates.
            dragTranslation_ = translation;
            relayout();
            finishDrag();
        });
    }
    if (pieces_.answerPanel) {
        answer_ = pieces_.answerPanel(core::isTop(settings_.anchor()));
        adopt(answer_);
    }
    chatFade_ = fadeOf(pieces_.chat, 0.98);
    stripFade_ = fadeOf(pieces_.strip);
    transcriptFade_ = fadeOf(pieces_.transcriptPanel);

    moveAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    // The animated value is the share of the way still to go, so 1 is the old position and 0 the
    // new one.
    moveAnimation_->setStartValue(1.0);
    moveAnimation_->setEndValue(0.0);
    connect(moveAnimation_, &QVariantAnimation::valueChanged, this, [this] { relayout(); });
    connect(moveAnimation_, &QVariantAnimation::finished, this, [this] {
        glide_.clear();
        relayout();
    });

    connect(frames_, &PieceFrames::framesChanged, this,
            [this](const QList<QRectF>& frames) { context_.updateInteractiveRects(frames); });

    const core::LiveState& state = live.state();
    connect(&state, &core::LiveState::isHiddenChanged, this, &OverlayRootView::followHidden);
    connect(&state, &core::LiveState::isChatOpenChanged, this, [this](bool open) {
        glideThrough(AnimationTiming::current().overlayLayoutMs, [] {});
        // Keys typed once the chat opens go to it.
        if (open && pieces_.chat) {
            pieces_.chat->setFocus();
        }
    });
    connect(&state, &core::LiveState::isPickingPositionChanged, this, &OverlayRootView::followPicking);
    connect(statusRows_, &StatusRowGroup::rowsChanged, this, &OverlayRootView::relayout);
    connect(&settings_, &core::AppSettings::anchorChanged, this, &OverlayRootView::anchorChanged);
    // Offset changes are followed at once, without a glide.
    connect(&settings_, &core::AppSettings::offsetXChanged, this, &OverlayRootView::relayout);
    connect(&settings_, &core::AppSettings::offsetYChanged, this, &OverlayRootView::relayout);
    connect(&context, &OverlayContext::metricsChanged, this, &OverlayRootView::relayout);
    const auto glideLayout = [this] { glideThrough(AnimationTiming::current().overlayLayoutMs, [] {}); };
    connect(&settings_, &core::AppSettings::isTranscriptVisibleChanged, this, glideLayout);
    connect(&settings_, &core::AppSettings::isTranscriptMinimizedChanged, this, glideLayout);
    connect(&context_, &OverlayContext::schemeChanged, this, &OverlayRootView::applyScheme);

    // The signals report only later changes, so these calls bring the view to the state it starts
    // in.
    applyScheme();
    followHidden();
    followPicking();
}

OverlayRootView::~OverlayRootView() = default;

HiddenButton* OverlayRootView::hiddenButton() const {
    return hiddenButton_;
}

PositionPicker* OverlayRootView::picker() const {
    return picker_;
}

void OverlayRootView::adopt(QWidget* piece) {
    if (piece) {
        piece->setParent(this);
    }
}

void OverlayRootView::applyScheme() {
    SchemePalette::apply(this, context_.scheme());
}

void OverlayRootView::followHidden() {
    // The pill stays once made: a click on it shows the overlay from inside its own handler.
    glideThrough(AnimationTiming::current().overlayLayoutMs, [this] {
        if (live_.state().isHidden() && !hiddenButton_) {
            hiddenButton_ = new HiddenButton(live_, context_, this);
        }
    });
}

// picker_ names the picker in use and not one that is fading out, so repeated calls neither build
// a second one nor fade the same one twice.
void OverlayRootView::followPicking() {
    if (live_.state().isPickingPosition() && !picker_) {
        picker_ = new PositionPicker(settings_.anchor(), [this](std::optional<core::OverlayAnchor> anchor) {
            // No anchor means the position stays as it is. Either way picking is switched off in
            // the session, whose change signal leads back here to remove the picker.
            if (anchor) {
                context_.snapTo(*anchor);
            }
            live_.setPickingPosition(false);
        });
        picker_->setParent(this);
        picker_->setGeometry(rect());
        picker_->raise();
        pickerFade_ = new PieceFade(picker_);
        pickerFade_->fadeIn();
        picker_->setFocus();
    } else if (!live_.state().isPickingPosition() && picker_) {
        // The pieces come back under the picker while it fades away.
        PositionPicker* leaving = picker_;
        // Cleared before the fade starts, so that relayout() shows the pieces at once and a new
        // pick builds its own picker. The old one is deleted when its fade ends.
        picker_ = nullptr;
        connect(pickerFade_, &PieceFade::fadedOut, leaving, &QObject::deleteLater);
        pickerFade_->fadeOut();
    }
    relayout();
}

void OverlayRootView::anchorChanged() {
    // While finishDrag() stores its result the overlay must jump to its place, so the duration is
    // 0; other anchor changes glide.
    glideThrough(snapping_ ? 0 : AnimationTiming::current().overlayMoveMs, [] {});
}

// Runs `change`, lays out at the new targets and glides the pieces there from where they stood.
// Only pieces shown both before and after take part; a newly shown one appears at its target. If a
// glide is already running, the positions noted are those in mid-movement, so the new glide goes
// on from there.
void OverlayRootView::glideThrough(int durationMs, const std::function<void()>& change) {
    QHash<QWidget*, QPoint> before;
    for (QWidget* piece : placedPieces()) {
        before.insert(piece, piece->pos());
    }
    change();
    moveAnimation_->stop();
    // The old distances must be gone before this layout, or the positions read below would not be
    // the targets.
    glide_.clear();
    relayout();
    if (durationMs <= 0) {
        return;
    }
    const QList<QWidget*> placed = placedPieces();
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (placed.contains(it.key()) && it.value() != it.key()->pos()) {
            // Distance from the target back to the old position: from x 100 to 40 it is 60, so at
            // a remaining share of 0.5 the piece is drawn at 70.
            glide_.insert(it.key(), it.value() - it.key()->pos());
        }
    }
    if (glide_.isEmpty()) {
        return;
    }
    moveAnimation_->setDuration(durationMs);
    moveAnimation_->start();
    // The pieces stand at their targets after the measuring layout; this puts them back at their
    // starting points.
    relayout();
}

QList<QWidget*> OverlayRootView::placedPieces() const {
    QList<QWidget*> pieces;
    for (QWidget* piece : {pieces_.toolbar, static_cast<QWidget*>(statusRows_), pieces_.chat, pieces_.strip,
                           answer_, pieces_.transcriptPanel, static_cast<QWidget*>(hiddenButton_.data())}) {
        if (piece && !piece->isHidden()) {
            pieces.append(piece);
        }
    }
    return pieces;
}

bool OverlayRootView::isMoveAnimating() const {
    return moveAnimation_->state() == QAbstractAnimation::Running;
}

bool OverlayRootView::isFading() const {
    // Searches the whole tree below the view, not just the fades held in members.
    for (const PieceFade* fade : findChildren<PieceFade*>()) {
        if (fade->isFading()) {
            return true;
        }
    }
    return false;
}

// Gives the resting frames, drag included but without the glide, which relayout() adds. Chat,
// strip and transcript are judged by the state as well as by visibility, so one that is closed but
// still on screen gives up its room at once.
OverlayRootLayout::Frames OverlayRootView::computeFrames() const {
    const core::LiveState& state = live_.state();
    OverlayRootLayout::Sizes sizes;
    sizes.toolbar = reportedSize(pieces_.toolbar);
    sizes.statusRows = statusRows_->hasContent() ? QSizeF(statusRows_->sizeHint()) : QSizeF();
    sizes.chat = state.isChatOpen() ? reportedSize(pieces_.chat) : QSizeF();
    const bool transcript = settings_.isTranscriptVisible();
    sizes.strip = transcript && settings_.isTranscriptMinimized() ? reportedSize(pieces_.strip) : QSizeF();
    sizes.transcript =
        transcript && !settings_.isTranscriptMinimized() ? reportedSize(pieces_.transcriptPanel) : QSizeF();
    sizes.answer = reportedSize(answer_);
    const QPointF offset(settings_.offsetX(), settings_.offsetY());
    return OverlayRootLayout::layout(canvasSize_, settings_.anchor(), settings_.zoom(),
                                     offset + dragTranslation_, sizes);
}

// Visibility has to be settled before the frames are computed, because reportedSize() treats
// hidden pieces as empty. It may be called at any time and as often as needed, since it works from
// the current state.
void OverlayRootView::relayout() {
    const core::LiveState& state = live_.state();
    // Counts as picking only once the picker exists, so the pieces are not hidden with nothing in
    // their place.
    const bool picking = state.isPickingPosition() && picker_;
    const bool hidden = state.isHidden();
    const bool showPieces = !picking && !hidden;
    const bool transcript = settings_.isTranscriptVisible();

    const auto show = [](QWidget* piece, bool visible) {
        if (piece) {
            piece->setVisible(visible);
        }
    };
    show(pieces_.toolbar, showPieces);
    show(statusRows_, showPieces && statusRows_->hasContent());
    const auto fade = [](PieceFade* fade, bool visible) {
        if (fade) {
            fade->setShown(visible);
        }
    };
    fade(chatFade_, showPieces && state.isChatOpen());
    fade(stripFade_, showPieces && transcript && settings_.isTranscriptMinimized());
    fade(transcriptFade_, showPieces && transcript && !settings_.isTranscriptMinimized());
    show(answer_, showPieces);
    show(hiddenButton_, hidden && !picking);

    // Without distances to cover, the animation's last value must not count.
    const qreal remaining = glide_.isEmpty() ? 0.0 : moveAnimation_->currentValue().toDouble();
    const auto glide = [&](QWidget* piece) { return QPointF(glide_.value(piece)) * remaining; };
    if (picking) {
        picker_->setGeometry(rect());
    } else if (hidden && hiddenButton_) {
        const QRectF pill =
            OverlayRootLayout::place(canvasSize_, settings_.anchor(),
                                     QPointF(settings_.offsetX(), settings_.offsetY()) + dragTranslation_,
                                     QSizeF(hiddenButton_->size()));
        // Rounds outward, so a fractional position cannot cut the pill's edge; the pieces below
        // are rounded to the nearest pixel.
        hiddenButton_->setGeometry(pill.translated(glide(hiddenButton_)).toAlignedRect());
        handleFrame_ = QRectF(hiddenButton_->geometry());
    } else {
        const OverlayRootLayout::Frames frames = computeFrames();
        const auto place = [&](QWidget* piece, const QRectF& frame) {
            // A piece left out of the layout keeps its last geometry, so one that is still fading
            // does not jump.
            if (piece && !frame.isNull()) {
                piece->setGeometry(frame.translated(glide(piece)).toRect());
            }
        };
        place(pieces_.toolbar, frames.toolbar);
        place(statusRows_, frames.statusRows);
        place(pieces_.chat, frames.chat);
        place(pieces_.strip, frames.strip);
        place(answer_, frames.answer);
        place(pieces_.transcriptPanel, frames.transcript);
        if (pieces_.toolbar) {
            // Taken from the geometry actually set, glide and drag included, as this is the frame
            // finishDrag() snaps.
            handleFrame_ = QRectF(pieces_.toolbar->geometry());
        }
    }
}

void OverlayRootView::followDrag(QPointF translation) {
    context_.setDragging(true);
    // The translation counts from the press, so it replaces the previous one and is not added to
    // it.
    dragTranslation_ = translation;
    relayout();
}

void OverlayRootView::finishDrag() {
    // Without a snap result nothing is stored, and the overlay returns to where it was before the
    // drag.
    if (const auto snap = OverlaySnapping::snap(handleFrame_, canvasSize_)) {
        snapping_ = true;
        context_.moveTo(snap->anchor, snap->offsetX, snap->offsetY);
        snapping_ = false;
    }
    // Layouts set off by moveTo() still add the translation to the new offsets. Only the one
    // below, after it is cleared, gives the resting place.
    dragTranslation_ = {};
    context_.setDragging(false);
    relayout();
}

bool OverlayRootView::event(QEvent* event) {
    // A piece's size hint changed.
    if (event->type() == QEvent::LayoutRequest) {
        // No QLayout arranges the children, so the view has to answer the request itself.
        relayout();
    }
    return QWidget::event(event);
}

void OverlayRootView::resizeEvent(QResizeEvent*) {
    // Must be set before the layout, which measures the right and bottom anchors from it.
    canvasSize_ = QSizeF(size());
    relayout();
}

} // namespace velmo::app
