#include "Components/AnimationTiming.h"
#include "Components/PieceFrames.h"
#include "LivePanelFixture.h"
#include "Overlay/AnswerPanel.h"
#include "Overlay/AnswerResizeGrip.h"
#include "Overlay/ChatRow.h"
#include "Overlay/FadeEffect.h"
#include "Overlay/HiddenButton.h"
#include "Overlay/InputDeviceList.h"
#include "Overlay/LiveOverlayPieces.h"
#include "Overlay/MoveHandle.h"
#include "Overlay/OverlayRootView.h"
#include "Overlay/OverlaySnapping.h"
#include "Overlay/OverlayToolbar.h"
#include "Overlay/PickerCell.h"
#include "Overlay/PositionPicker.h"
#include "Overlay/SessionClock.h"
#include "Overlay/TranscriptPanel.h"
#include "StandInPiece.h"
#include "Support/SentInput.h"
#include "Support/WidgetImage.h"
#include "support/EventLoopWait.h"

#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::core::OverlayAnchor;

namespace {

class OverlayRootViewTest : public velmo::test::LivePanelFixture {
protected:
    OverlayRootViewTest() {
        // The host callbacks only record: the drag calls pile up in order, while each report of
        // rectangles replaces the one before.
        OverlayContext& hosted = contextWith(
            {}, {.setDragging = [this](bool dragging) { draggingCalls.append(dragging); },
                 .updateInteractiveRects = [this](const QList<QRectF>& rects) { reported = rects; }});
        OverlayPieces pieces;
        // The fixed sizes are what the expected positions rest on: a bar 600 wide, centred on
        // 1440, starts at 720 - 300 = 420.
        pieces.toolbar = toolbar = new velmo::test::StandInPiece(QSize(600, 44), QColor(40, 120, 200));
        pieces.chat = chat = new velmo::test::StandInPiece(QSize(830, 80), QColor(200, 120, 40));
        pieces.strip = strip = new velmo::test::StandInPiece(QSize(700, 24), QColor(120, 200, 40));
        pieces.transcriptPanel = transcript =
            new velmo::test::StandInPiece(QSize(340, 400), QColor(200, 40, 120));
        // The answer panel is a real one, made on request. Each build notes the row it was made
        // for, so a test can tell a panel that moved from one that was built again.
        pieces.answerPanel = [this](bool top) -> QWidget* {
            answerBuiltAtTop.append(top);
            return new AnswerPanel(*live, context, top, shortcuts());
        };
        root = std::make_unique<OverlayRootView>(*live, hosted, pieces);
        root->setAttribute(Qt::WA_TranslucentBackground);
        root->resize(1440, 900);
        root->show();
        QCoreApplication::processEvents();
    }

    // To be called after a change and before reading frames. Pending events run first, so the
    // refresh that follows sees the pieces where they ended up.
    void settle() {
        QCoreApplication::processEvents();
        root->pieceFrames().refresh();
    }

    // A mouse event on the toolbar at a point of the root.
    void onToolbar(QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
        mouse(type, toolbar, point - toolbar->pos(), buttons);
    }

    void mouse(QEvent::Type type, QWidget* widget, QPoint local, Qt::MouseButtons buttons) {
        // The event goes straight to the widget and is handled before sendEvent() returns, so its
        // effect can be checked on the next line. The position is given both locally and on the
        // screen.
        QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), Qt::LeftButton, buttons,
                          {});
        QCoreApplication::sendEvent(widget, &event);
    }

    // The whole sequence of drag notices, so an empty list proves that no drag began.
    QList<bool> draggingCalls;
    // Only the latest report.
    QList<QRectF> reported;
    // One entry per panel built, true for the top row.
    QList<bool> answerBuiltAtTop;
    QWidget* toolbar;
    QWidget* chat;
    QWidget* strip;
    QWidget* transcript;
    std::unique_ptr<OverlayRootView> root;
};

TEST_F(OverlayRootViewTest, StacksThePiecesAtTheAnchorAndReportsThem) {
    // Transcript visible and minimised at first: the strip shows, the panel does not.
    EXPECT_EQ(settings.anchor(), OverlayAnchor::topCenter);
    settle();
    // Centred across the canvas and one margin of 14 below its top.
    EXPECT_EQ(toolbar->geometry(), QRect(720 - 300, 14, 600, 44));
    EXPECT_TRUE(chat->isHidden());
    EXPECT_FALSE(strip->isHidden());
    EXPECT_TRUE(transcript->isHidden());
    // QRect::bottom() is the last row inside, so + 1 gives the edge. The bar covers rows 14 to 57,
    // which puts the strip at 57 + 1 + 6 = 64.
    EXPECT_EQ(strip->y(), toolbar->geometry().bottom() + 1 + 6);
    // The strip is 24 high, so the answers start at 64 + 24 + 6 = 94.
    EXPECT_EQ(root->answerPanel()->y(), strip->geometry().bottom() + 1 + 6);
    EXPECT_TRUE(reported.contains(QRectF(toolbar->geometry())));
    EXPECT_TRUE(reported.contains(QRectF(root->answerPanel()->geometry())));
    // A hidden piece still has a geometry, but it must not be reported.
    EXPECT_FALSE(reported.contains(QRectF(chat->geometry())));

    live->setChatOpen(true);
    // Swaps the strip for the transcript panel, so the chat now comes directly below the bar.
    settings.setTranscriptMinimized(false);
    settle();
    EXPECT_FALSE(chat->isHidden());
    EXPECT_EQ(chat->y(), toolbar->geometry().bottom() + 1 + 6);
    EXPECT_FALSE(transcript->isHidden());
    // Centre anchor: transcript left of the answers, both at the row's top.
    EXPECT_EQ(root->answerPanel()->x(), transcript->geometry().right() + 1 + 6);
    EXPECT_EQ(root->answerPanel()->y(), transcript->y());

    // Bottom left: toolbar lowest, panels highest, transcript to the right; the answer panel
    // follows to the bottom row.
    settings.setAnchor(OverlayAnchor::bottomLeft);
    settle();
    // A single entry: the panel made for the top row was moved to the bottom one, not replaced.
    EXPECT_EQ(answerBuiltAtTop, (QList<bool>{true}));
    EXPECT_EQ(toolbar->geometry(), QRect(14, 900 - 14 - 44, 600, 44));
    // In the bottom row the stack grows upwards. The bar starts at 842, so the chat's lower edge
    // is at 836.
    EXPECT_EQ(chat->geometry().bottom() + 1 + 6, toolbar->y());
    EXPECT_EQ(transcript->x(), root->answerPanel()->geometry().right() + 1 + 6);
    // The panels now line up along their lower edges, where at the top anchor they shared the
    // upper one.
    EXPECT_EQ(transcript->geometry().bottom(), root->answerPanel()->geometry().bottom());
    EXPECT_LT(transcript->y(), chat->y());
}

TEST_F(OverlayRootViewTest, TheAnswerPanelKeepsItsFoldingAndPlaceWhenTheAnchorChangesRow) {
    QStringList paragraphs;
    // Enough text to overflow the panel, so that there is a scroll position to lose.
    for (int i = 1; i <= 40; ++i) {
        paragraphs << QStringLiteral("Paragraph %1 of a long answer that goes on.").arg(i);
    }
    answer({paragraphs.join(QStringLiteral("\n\n"))});
    settle();
    // A QPointer turns null if the panel is deleted, which a plain pointer would not show.
    const QPointer<AnswerPanel> panel = qobject_cast<AnswerPanel*>(root->answerPanel());
    ASSERT_NE(panel, nullptr);
    // The scroll bar limits a value to its range, so the range has to pass 120 before that
    // position can be set.
    ASSERT_TRUE(velmo::test::waitUntil([&] { return panel->body()->verticalScrollBar()->maximum() > 120; }));
    panel->body()->verticalScrollBar()->setValue(120);
    // In the top row the outer edge is the lower one, so the grip sits at the bottom of the panel.
    EXPECT_EQ(panel->resizeGrip()->y(), panel->height() - panel->resizeGrip()->height());

    settings.setAnchor(OverlayAnchor::bottomRight);
    settle();
    ASSERT_EQ(root->answerPanel(), panel.data());
    EXPECT_EQ(panel->body()->verticalScrollBar()->value(), 120);
    // The grip moves to the outer edge, now the top.
    EXPECT_EQ(panel->resizeGrip()->y(), 0);

    // The second change goes the other way, to the top row, this time with the panel folded.
    panel->setMinimized(true);
    settings.setAnchor(OverlayAnchor::topLeft);
    settle();
    ASSERT_EQ(root->answerPanel(), panel.data());
    EXPECT_TRUE(panel->isMinimized());
    // Still one build after two changes of row.
    EXPECT_EQ(answerBuiltAtTop, (QList<bool>{true}));
}

TEST_F(OverlayRootViewTest, AppliesZoomAboutTheAnchorAndTheOffset) {
    settings.setAnchor(OverlayAnchor::topRight);
    settings.setOffsetX(-30);
    settings.setOffsetY(20);
    settle();
    // The offset is added to the margin: the bar's right edge lies at 1440 - 14 - 30 = 1396, and
    // its top at 14 + 20 = 34.
    EXPECT_EQ(toolbar->geometry().right() + 1, 1440 - 14 - 30);
    EXPECT_EQ(toolbar->y(), 14 + 20);
    const int answerWidth = root->answerPanel()->width();
    settings.setZoom(1.25);
    settle();
    // The answer panel grows with the zoom, the column keeps its top right corner.
    EXPECT_GT(root->answerPanel()->width(), answerWidth);
    // Margin and offset keep their size under zoom; otherwise the corner would have shifted.
    EXPECT_EQ(root->answerPanel()->geometry().right() + 1, 1440 - 14 - 30);
    EXPECT_EQ(toolbar->y(), 14 + 20);
}

TEST_F(OverlayRootViewTest, WhileHiddenOnlyThePillShowsAndIsTheHandle) {
    live->setHidden(true);
    settle();
    ASSERT_NE(root->hiddenButton(), nullptr);
    EXPECT_TRUE(toolbar->isHidden());
    EXPECT_TRUE(root->answerPanel()->isHidden());
    // The pill is 42 wide, so it is centred from 720 - 21 = 699, at the same top margin as the
    // bar.
    EXPECT_EQ(root->hiddenButton()->geometry(), QRect(720 - 21, 14, 42, 42));
    EXPECT_EQ(root->handleFrame(), QRectF(root->hiddenButton()->geometry()));
    // The list holds the pill alone; a frame left over from a hidden piece would fail the
    // comparison.
    EXPECT_EQ(reported, QList<QRectF>{QRectF(root->hiddenButton()->geometry())});

    // The pill carries no move gesture.
    mouse(QEvent::MouseButtonPress, root->hiddenButton(), QPoint(21, 21), Qt::LeftButton);
    // A move of (100, 200), far more than the few points that start a drag on the toolbar's
    // handle.
    mouse(QEvent::MouseMove, root->hiddenButton(), QPoint(121, 221), Qt::LeftButton);
    EXPECT_TRUE(draggingCalls.isEmpty());
    EXPECT_EQ(root->hiddenButton()->geometry(), QRect(720 - 21, 14, 42, 42));
}

TEST_F(OverlayRootViewTest, ThePillSurvivesItsOwnClickAndFollowsOpacityAndZoom) {
    live->setHidden(true);
    settle();
    const QPointer<HiddenButton> pill = root->hiddenButton();
    ASSERT_NE(pill, nullptr);
    // The click shows the overlay from inside the pill's own release handler.
    velmo::test::click(pill, QPoint(21, 21));
    EXPECT_FALSE(live->state().isHidden());
    // Carries out any deletion that was put off with deleteLater(), so a pill given up by its own
    // click would be null in the check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    ASSERT_FALSE(pill.isNull());
    EXPECT_TRUE(pill->isHidden());
    EXPECT_FALSE(toolbar->isHidden());

    // Opacity and zoom changed while the overlay showed reach the pill when it is hidden again.
    settings.setOverlayOpacity(90);
    settings.setZoom(1.5);
    live->setHidden(true);
    settle();
    // The same pill is shown again, so it has to take over what changed while it was hidden.
    EXPECT_EQ(root->hiddenButton(), pill.data());
    EXPECT_EQ(pill->opacity(), 90);
    // 42 scaled by 1.5 is 63.
    EXPECT_EQ(pill->size(), QSize(63, 63));
}

TEST_F(OverlayRootViewTest, ADragEndingBeforeTheCanvasIsKnownDoesNotSnap) {
    // Starts as true, so that the false from the callback can be seen. It is declared before the
    // view whose callback refers to it, and so outlives it.
    bool dragging = true;
    OverlayContext& hosted = contextWith({}, {.setDragging = [&](bool value) { dragging = value; }});
    OverlayPieces pieces;
    pieces.toolbar = new velmo::test::StandInPiece(QSize(600, 44), Qt::blue);
    // This view is neither resized nor shown, and finishDrag() is called on it directly.
    OverlayRootView unsized(*live, hosted, pieces);
    unsized.finishDrag();
    // The host still hears that the drag is over, even though anchor and offset stay as they were.
    EXPECT_FALSE(dragging);
    EXPECT_EQ(settings.anchor(), OverlayAnchor::topCenter);
    EXPECT_DOUBLE_EQ(settings.offsetX(), 0);
}

TEST_F(OverlayRootViewTest, AnAnchorChosenElsewhereGlidesOverAFifthOfASecond) {
    settle();
    // Starting from the instant timing and changing one duration keeps the other animations out of
    // the test.
    AnimationTiming timing = AnimationTiming::instant();
    timing.overlayMoveMs = 200;
    AnimationTiming::setCurrent(timing);
    const QPoint before = toolbar->pos();
    settings.setAnchor(OverlayAnchor::bottomRight);
    // Checked with no event processing in between: the glide has begun, but the bar has not left
    // its old place.
    EXPECT_TRUE(root->isMoveAnimating());
    EXPECT_EQ(toolbar->pos(), before);
    // The limit of 3000 ms is far above the 200 ms of the glide, which leaves room for a slow
    // machine.
    EXPECT_TRUE(velmo::test::waitUntil([&] { return !root->isMoveAnimating(); }, 3000));
    // bottomRight() is the last pixel inside, hence the - 1: (1425, 885).
    EXPECT_EQ(toolbar->geometry().bottomRight(), QPoint(1440 - 14 - 1, 900 - 14 - 1));
    // The current timing is not part of the fixture, so it would carry over into the tests that
    // follow.
    AnimationTiming::setCurrent(AnimationTiming::instant());
}

TEST_F(OverlayRootViewTest, PiecesMakingRoomForTheChatGlideThere) {
    settle();
    AnimationTiming timing = AnimationTiming::instant();
    // Making room has a duration of its own, apart from that of a change of anchor, yet
    // isMoveAnimating() covers both.
    timing.overlayLayoutMs = 180;
    AnimationTiming::setCurrent(timing);
    const QPoint stripBefore = strip->pos();
    live->setChatOpen(true);
    EXPECT_TRUE(root->isMoveAnimating());
    EXPECT_EQ(strip->pos(), stripBefore);
    EXPECT_TRUE(velmo::test::waitUntil([&] { return !root->isMoveAnimating(); }, 3000));
    // The chat takes 64 to 144, so the strip ends up at 150.
    EXPECT_EQ(strip->y(), chat->geometry().bottom() + 1 + 6);
    AnimationTiming::setCurrent(AnimationTiming::instant());
}

TEST_F(OverlayRootViewTest, ThePickerReplacesThePiecesUntilAChoice) {
    // Offsets other than zero make it possible to tell a cancel, which keeps them, from a choice,
    // which clears them.
    settings.setOffsetX(50);
    settings.setOffsetY(-20);
    live->setPickingPosition(true);
    settle();
    ASSERT_NE(root->picker(), nullptr);
    EXPECT_EQ(root->picker()->geometry(), root->rect());
    EXPECT_TRUE(toolbar->isHidden());
    // While picking, the whole canvas is interactive and reported as a single rectangle.
    EXPECT_EQ(reported, QList<QRectF>{QRectF(root->rect())});

    // Esc cancels: anchor and offsets stay.
    velmo::test::pressKey(root->picker(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(live->state().isPickingPosition());
    EXPECT_EQ(root->picker(), nullptr);
    EXPECT_FALSE(toolbar->isHidden());
    EXPECT_DOUBLE_EQ(settings.offsetX(), 50);

    // Picking the current anchor again resets the offsets.
    live->setPickingPosition(true);
    settle();
    velmo::test::click(root->picker()->cell(OverlayAnchor::topCenter), QPoint(50, 50));
    settle();
    // Top centre was the anchor already, so the cleared offsets are the only change that the
    // choice makes.
    EXPECT_EQ(settings.anchor(), OverlayAnchor::topCenter);
    EXPECT_DOUBLE_EQ(settings.offsetX(), 0);
    EXPECT_DOUBLE_EQ(settings.offsetY(), 0);
    EXPECT_FALSE(live->state().isPickingPosition());
}

TEST_F(OverlayRootViewTest, WithInstantTimingEveryPieceEndsShownOrHiddenWithNothingHalfFaded) {
    // True when no fade is running, no fade effect is left on a widget, and no piece still lets
    // the mouse through. A piece left in that last state would look normal but ignore clicks.
    const auto noEffects = [&] {
        if (!root->findChildren<FadeEffect*>().isEmpty() || root->isFading()) {
            return false;
        }
        // The cast gives the braced list one common type; the picker is null when it is closed,
        // hence the check in the loop.
        for (const QWidget* piece : {chat, strip, transcript, static_cast<QWidget*>(root->picker())}) {
            if (piece && piece->testAttribute(Qt::WA_TransparentForMouseEvents)) {
                return false;
            }
        }
        return true;
    };
    // The steps build on each other without a reset. The chat opened first is still open while the
    // picker comes and goes, so it has to come back afterwards.
    const std::vector<std::function<void()>> changes = {
        [&] { live->setChatOpen(true); },
        [&] { settings.setTranscriptMinimized(!settings.isTranscriptMinimized()); },
        [&] { live->setPickingPosition(true); },
        [&] { live->setPickingPosition(false); },
        [&] { settings.setTranscriptVisible(false); },
        [&] { live->setChatOpen(false); },
        [&] { settings.setTranscriptVisible(true); },
    };
    for (std::size_t step = 0; step < changes.size(); ++step) {
        changes[step]();
        settle();
        SCOPED_TRACE(step);
        EXPECT_TRUE(noEffects());
        // What should show is worked out from the state, not listed for each step. During picking
        // the chat, strip and transcript must all be hidden; otherwise the minimised flag picks
        // either strip or transcript.
        const bool picking = live->state().isPickingPosition();
        const bool shown = settings.isTranscriptVisible();
        EXPECT_EQ(chat->isVisible(), !picking && live->state().isChatOpen());
        EXPECT_EQ(strip->isVisible(), !picking && shown && settings.isTranscriptMinimized());
        EXPECT_EQ(transcript->isVisible(), !picking && shown && !settings.isTranscriptMinimized());
        EXPECT_EQ(root->picker() != nullptr, picking);
        // No frame may reach outside the canvas, at any step.
        for (const QRectF& frame : reported) {
            EXPECT_TRUE(QRectF(root->rect()).contains(frame));
        }
    }
}

TEST_F(OverlayRootViewTest, TheChatGrowsInAsItFadesAndLeavesWithoutTakingClicks) {
    settle();
    AnimationTiming timing = AnimationTiming::instant();
    // Only fades take time here; moves remain instant, so the chat's frame is final while it fades
    // in.
    timing.overlayFadeMs = 180;
    AnimationTiming::setCurrent(timing);

    live->setChatOpen(true);
    settle();
    // The effect is attached for the length of the fade only, so it has to be read before the wait
    // below.
    auto* effect = qobject_cast<FadeEffect*>(chat->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_LT(effect->scale(), 1.0);
    // The chat grows from 98% to full size, so early in the fade the scale lies between 0.98 and
    // 1.
    EXPECT_GE(effect->scale(), 0.98);
    EXPECT_TRUE(reported.contains(QRectF(chat->geometry()))) << "an arriving chat takes clicks at once";
    ASSERT_TRUE(velmo::test::waitUntil([&] { return !root->isFading(); }, 3000));
    EXPECT_EQ(chat->graphicsEffect(), nullptr);

    // Taken while the chat is still open, to be looked for in the report after it has been closed.
    const QRectF chatFrame(chat->geometry());
    live->setChatOpen(false);
    settle();
    EXPECT_TRUE(chat->isVisible()) << "still fading out";
    // On leaving, the frame is dropped at once, while the chat can still be seen; it is hidden
    // only when the fade ends.
    EXPECT_FALSE(reported.contains(chatFrame));
    EXPECT_TRUE(root->isFading());
    ASSERT_TRUE(velmo::test::waitUntil([&] { return !root->isFading(); }, 3000));
    EXPECT_TRUE(chat->isHidden());
    EXPECT_EQ(chat->graphicsEffect(), nullptr);
    AnimationTiming::setCurrent(AnimationTiming::instant());
}

TEST_F(OverlayRootViewTest, TheTranscriptPiecesAndThePickerFadeInAndOut) {
    // Settled under the instant timing, so nothing is fading when the timed part begins.
    settings.setTranscriptMinimized(false);
    settle();
    AnimationTiming timing = AnimationTiming::instant();
    timing.overlayFadeMs = 180;
    AnimationTiming::setCurrent(timing);

    // The panel gives way to the strip: one fades out as the other fades in.
    const QRectF panelFrame(transcript->geometry());
    settings.setTranscriptMinimized(true);
    settle();
    EXPECT_TRUE(transcript->isVisible());
    EXPECT_TRUE(strip->isVisible());
    EXPECT_NE(strip->graphicsEffect(), nullptr);
    EXPECT_FALSE(reported.contains(panelFrame));
    EXPECT_TRUE(reported.contains(QRectF(strip->geometry())));
    ASSERT_TRUE(velmo::test::waitUntil([&] { return !root->isFading(); }, 3000));
    EXPECT_TRUE(transcript->isHidden());
    EXPECT_EQ(strip->graphicsEffect(), nullptr);

    live->setPickingPosition(true);
    settle();
    // The root gives up its pointer as soon as picking ends, so the widget is followed separately
    // to see when it is deleted.
    QPointer<PositionPicker> picker = root->picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_NE(picker->graphicsEffect(), nullptr);
    EXPECT_EQ(reported, QList<QRectF>{QRectF(root->rect())});
    ASSERT_TRUE(velmo::test::waitUntil([&] { return !root->isFading(); }, 3000));
    EXPECT_EQ(picker->graphicsEffect(), nullptr);

    // Esc: the pieces are back at once under the picker, which fades away passing the clicks.
    velmo::test::pressKey(picker, Qt::Key_Escape);
    settle();
    // The root already counts the picker as gone, although the widget is still on screen for its
    // fade.
    EXPECT_EQ(root->picker(), nullptr);
    ASSERT_FALSE(picker.isNull());
    EXPECT_TRUE(picker->isVisible());
    EXPECT_FALSE(toolbar->isHidden());
    // The frame of the whole canvas has to go right away, or the fading picker would keep the
    // clicks from the pieces under it.
    EXPECT_FALSE(reported.contains(QRectF(root->rect())));
    EXPECT_TRUE(reported.contains(QRectF(toolbar->geometry())));
    // The picker is deleted when its fade ends, which sets the QPointer to null.
    EXPECT_TRUE(velmo::test::waitUntil([&] { return picker.isNull(); }, 3000));
    AnimationTiming::setCurrent(AnimationTiming::instant());
}

// The root over the live session's own pieces.
class LiveOverlayRootTest : public velmo::test::LivePanelFixture {
protected:
    // The device query answers with an empty list, so these tests do not depend on the machine's
    // microphones.
    LiveOverlayRootTest() : devices([] { return std::vector<velmo::core::AudioInputDevice>(); }) {
        // Shows the transcript panel instead of the strip.
        settings.setTranscriptMinimized(false);
        OverlayContext& hosted = contextWith(
            {}, {.setDragging = [this](bool dragging) { draggingCalls.append(dragging); },
                 .updateInteractiveRects = [this](const QList<QRectF>& rects) { reported = rects; }});
        // Makes the builder from the session and device list, then calls it with the context to
        // get the pieces.
        root = std::make_unique<OverlayRootView>(*live, hosted, LiveOverlayPieces(*live, devices)(hosted));
        root->resize(1440, 900);
        root->show();
        // Done before the tests run because one of them relies on keyboard focus inside the
        // window.
        root->activateWindow();
        settle();
        toolbar = qobject_cast<OverlayToolbar*>(root->toolbar());
    }

    void settle() {
        QCoreApplication::processEvents();
        root->pieceFrames().refresh();
    }

    // A press at the centre of `widget`, moves by each step on the screen, then the release.
    static void drag(QWidget* widget, const QList<QPoint>& steps) {
        // Kept in screen coordinates, because the widget may move along with the drag and local
        // points would move with it.
        const QPoint start = widget->mapToGlobal(widget->rect().center());
        const auto send = [widget](QEvent::Type type, QPoint global, Qt::MouseButton button,
                                   Qt::MouseButtons buttons) {
            // The local position is worked out anew for each event, from wherever the widget is by
            // then.
            QMouseEvent event(type, QPointF(widget->mapFromGlobal(global)), QPointF(global), button, buttons,
                              {});
            QCoreApplication::sendEvent(widget, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        // Each step is measured from the start, not from the step before: (-100, 10) then (-200,
        // 20) ends 200 to the left, not 300.
        for (const QPoint& step : steps) {
            send(QEvent::MouseMove, start + step, Qt::NoButton, Qt::LeftButton);
        }
        // Without steps the release falls on the starting point, which makes the gesture a plain
        // click.
        send(QEvent::MouseButtonRelease, start + (steps.isEmpty() ? QPoint() : steps.last()), Qt::LeftButton,
             Qt::NoButton);
    }

    // Declared before the root, so it is destroyed after the pieces that were built on it.
    InputDeviceList devices;
    QList<bool> draggingCalls;
    QList<QRectF> reported;
    OverlayToolbar* toolbar = nullptr;
    std::unique_ptr<OverlayRootView> root;
};

TEST_F(LiveOverlayRootTest, TheToolbarsHandleDragsAndSnapsTheOverlay) {
    ASSERT_NE(toolbar, nullptr);
    const QRect start = toolbar->geometry();
    // Not a drag yet: under 6 points.
    drag(toolbar->moveHandle(), {QPoint(3, 4)});
    // The move (3, 4) is 5 points long, just below the limit.
    EXPECT_TRUE(draggingCalls.isEmpty());
    EXPECT_EQ(toolbar->geometry(), start);
    // A press that does not become a drag counts as a click on the handle, which opens the
    // position picker.
    EXPECT_TRUE(live->state().isPickingPosition());
    live->setPickingPosition(false);
    settle();

    // Pressed and moved elsewhere on the bar, nothing moves.
    drag(toolbar->clock(), {QPoint(-100, 10), QPoint(-200, 20)});
    EXPECT_TRUE(draggingCalls.isEmpty());
    EXPECT_EQ(toolbar->geometry(), start);

    // Dropped with the bar's centre at (300, 100): top left, the bar where it was dropped.
    const QPoint drop = (QPointF(300, 100) - QRectF(start).center()).toPoint();
    // The drop is rounded to whole points, so the expected frame is built from the rounded step
    // and not from (300, 100) itself.
    const QRectF dropped(start.translated(drop));
    drag(toolbar->moveHandle(), {QPoint(-100, 10), drop});
    EXPECT_EQ(draggingCalls.first(), true);
    EXPECT_EQ(draggingCalls.back(), false);
    // A real drag must not end as a click as well, which would open the picker.
    EXPECT_FALSE(live->state().isPickingPosition());
    EXPECT_EQ(settings.anchor(), OverlayAnchor::topLeft);
    // The offset is the distance from the centre the bar has at rest in that corner. For a bar 600
    // wide that centre is at 14 + 300 = 314, so a drop at 300 gives -14.
    EXPECT_DOUBLE_EQ(settings.offsetX(), dropped.center().x() - (14 + dropped.width() / 2));
    EXPECT_DOUBLE_EQ(settings.offsetY(), dropped.center().y() - (14 + dropped.height() / 2));
    // The offset now carries the whole shift; a translation left over from the drag would be added
    // on top of it.
    EXPECT_EQ(root->dragTranslation(), QPointF());
    EXPECT_FALSE(root->isMoveAnimating());
    EXPECT_EQ(QRectF(toolbar->geometry()), dropped);
}

TEST_F(LiveOverlayRootTest, TheInteractiveRectanglesAreThePiecesFrames) {
    live->setChatOpen(true);
    settle();
    auto* chat = root->findChild<ChatRow*>();
    auto* transcript = root->findChild<TranscriptPanel*>();
    ASSERT_TRUE(chat && transcript);
    const QList<QRectF> frames{QRectF(toolbar->geometry()), QRectF(chat->geometry()),
                               QRectF(root->answerPanel()->geometry()), QRectF(transcript->geometry())};
    for (const QRectF& frame : frames) {
        EXPECT_TRUE(reported.contains(frame)) << frame.x() << "," << frame.y();
    }
    // With each frame found above, an equal count means that nothing else is reported, such as the
    // hidden strip.
    EXPECT_EQ(reported.size(), frames.size());
}

TEST_F(LiveOverlayRootTest, TypedKeysGoToTheChatFieldOnceItOpens) {
    live->setChatOpen(true);
    settle();
    auto* chat = root->findChild<ChatRow*>();
    ASSERT_NE(chat, nullptr);
    // Nothing was clicked: opening the chat is enough to move the focus to its field.
    EXPECT_EQ(root->focusWidget(), chat->field());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(root->focusWidget(), &key);
    // The letter reaches the session's draft, so the field passes its text on as it is typed.
    EXPECT_EQ(live->state().chatDraft(), QStringLiteral("a"));
}

} // namespace

namespace {

// Makes no checks; it writes one picture per case, to be looked at by eye, into a folder under the
// working directory.
TEST_F(OverlayRootViewTest, PicturesOfTheOverlayAtEachState) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("overlay-pictures"));
    QDir().mkpath(folder);
    say(QStringLiteral("What did you learn from your last project?"));
    answer({QStringLiteral(
        "**Lead with the outcome.** We cut the build time in half by caching the slow steps.")});
    settings.setTranscriptMinimized(false);
    const struct {
        const char* name;
        OverlayAnchor anchor;
        velmo::core::ThemeChoice theme;
        bool hidden;
    } cases[] = {
        {"overlay-top-centre-dark", OverlayAnchor::topCenter, velmo::core::ThemeChoice::dark, false},
        {"overlay-bottom-right-light", OverlayAnchor::bottomRight, velmo::core::ThemeChoice::light, false},
        {"overlay-hidden-dark", OverlayAnchor::topLeft, velmo::core::ThemeChoice::dark, true},
    };
    for (const auto& c : cases) {
        settings.setAnchor(c.anchor);
        settings.setOverlayTheme(c.theme);
        live->setHidden(c.hidden);
        settle();
        // The root's background is translucent, so a gradient is drawn first to stand for a
        // desktop and show what shines through.
        QWidget desktop;
        desktop.resize(root->size());
        desktop.setStyleSheet(
            QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #2b4c7e, "
                           "stop:1 #d9a47b);"));
        QImage image(root->size(), QImage::Format_ARGB32);
        desktop.render(&image);
        QPainter painter(&image);
        painter.drawImage(0, 0, velmo::test::renderWidget(*root));
        // The painter has to let go of the image before it is saved.
        painter.end();
        image.save(folder + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".png"));
    }
}

} // namespace
