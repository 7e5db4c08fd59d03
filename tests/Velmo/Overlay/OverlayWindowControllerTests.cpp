/*
 * Runs the overlay's window controller against a fake desktop whose screens, pointer and ability
 * to float are plain values set by the tests. The fixture builds the controller with a factory for
 * its pieces and keeps the context handed to that factory, through which tests report rectangles
 * and drags as real pieces would. Pointer tests place the pointer and ask for a check at once
 * instead of waiting for one. Changes to the settings or the session are followed by a turn of the
 * event loop before the window is looked at.
 */
#include "Components/SchemePalette.h"
#include "FakeOverlayDesktop.h"
#include "LivePanelFixture.h"
#include "Overlay/AnswerPanel.h"
#include "Overlay/OverlayContext.h"
#include "Overlay/OverlayPanel.h"
#include "Overlay/OverlayRootView.h"
#include "Overlay/OverlayWindowController.h"
#include "StandInPiece.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QWindow>
#include <gtest/gtest.h>

using namespace velmo::app;
using Screen = OverlayDesktop::Screen;

namespace {

// The controller exists before a test body starts. Members are destroyed in reverse order, so the
// controller goes before the desktop it works on.
class OverlayWindowControllerTest : public velmo::test::LivePanelFixture {
protected:
    OverlayWindowControllerTest() { build(); }

    // Can be called again once the desktop has been changed. The old controller is destroyed only
    // after the new one has been built, so a test that rebuilds closes the first one beforehand.
    void build() {
        controller = std::make_unique<OverlayWindowController>(
            *live, settings, OverlayHost{},
            [this](OverlayContext& completed) {
                // Kept so that tests can call the context as a piece would; a rebuild replaces it
                // with the new controller's context.
                given = &completed;
                OverlayPieces pieces;
                // A plain block of fixed size stands in for the toolbar; several tests use the
                // same 600 by 44 for the rectangles they report.
                pieces.toolbar = new velmo::test::StandInPiece(QSize(600, 44), QColor(40, 120, 200));
                // Holds the context by reference and makes a panel only when it is called, so the
                // context has to live as long as this function may be used.
                pieces.answerPanel = [this, &completed](bool top) -> QWidget* {
                    return new AnswerPanel(*live, completed, top, shortcuts());
                };
                return pieces;
            },
            desktop);
    }

    // Tests may already have closed the controller themselves, so closing has to bear being
    // repeated.
    ~OverlayWindowControllerTest() override { controller->close(); }

    // The pointer at a point of the panel's space.
    void pointAt(QPoint point, bool buttonsDown = false) {
        // The desktop reports the pointer in screen coordinates, so the panel's corner is added to
        // the point. The state has to be set before the check that reads it.
        desktop.pointerState = {controller->panel()->geometry().topLeft() + point, buttonsDown};
        controller->checkPointer();
    }

    velmo::test::FakeOverlayDesktop desktop;
    OverlayContext* given = nullptr;
    std::unique_ptr<OverlayWindowController> controller;
};

// The fake desktop starts with a single screen of 1440 by 900, which the panel has to cover
// exactly, and nothing may show before show is called.
TEST_F(OverlayWindowControllerTest, BuildsThePanelOnItsScreenAndCompletesTheActions) {
    EXPECT_FALSE(controller->panel()->isVisible());
    EXPECT_EQ(controller->panel()->windowTitle(), "TalkZaffo Overlay");
    EXPECT_EQ(controller->panel()->geometry(), QRect(0, 0, 1440, 900));
    EXPECT_EQ(controller->panel()->content(), controller->rootView());
    ASSERT_TRUE(given);
    EXPECT_EQ(given->screenCount(), 1);
    // These calls go in through the context and are read back from the controller, which proves
    // that the two are joined.
    given->setDragging(true);
    EXPECT_TRUE(controller->isDragging());
    given->updateInteractiveRects({QRectF(1, 2, 3, 4)});
    EXPECT_EQ(controller->interactiveRects(), QList<QRectF>{QRectF(1, 2, 3, 4)});
    EXPECT_EQ(controller->displayID(), "Screen-0");
}

// The piece spans 100.5 to 700.5 across and 100.5 to 144.5 down. A pointer 1.5 outside it, at x 99
// or y 146, is still taken; one 2.5 outside, at x 98 or y 147, is let through.
TEST_F(OverlayWindowControllerTest, TakesThePointerOnlyNearAPiece) {
    controller->show();
    // The pointer is in whole pixels; the piece lies between them.
    given->updateInteractiveRects({QRectF(100.5, 100.5, 600, 44)});
    EXPECT_TRUE(controller->ignoresMouseEvents());
    pointAt({99, 120});
    EXPECT_FALSE(controller->ignoresMouseEvents());
    pointAt({98, 120});
    EXPECT_TRUE(controller->ignoresMouseEvents());
    pointAt({400, 146});
    EXPECT_FALSE(controller->ignoresMouseEvents());
    pointAt({400, 147});
    EXPECT_TRUE(controller->ignoresMouseEvents());

    // With no pieces every point passes, except while dragging.
    given->updateInteractiveRects({});
    pointAt({400, 120});
    EXPECT_TRUE(controller->ignoresMouseEvents());
    // While dragging, even a point far from any piece is taken, so that a drag does not lose the
    // pointer when it gets ahead of what it moves.
    given->setDragging(true);
    pointAt({5, 5});
    EXPECT_FALSE(controller->ignoresMouseEvents());
}

TEST_F(OverlayWindowControllerTest, APressDraggedOffAPieceKeepsThePanelUntilReleased) {
    controller->show();
    given->updateInteractiveRects({QRectF(100, 100, 600, 44)});
    // The pointer arrives with no button down, so the panel already has it when the press comes.
    // That is what makes the press the panel's own and lets it be held off the piece.
    pointAt({150, 120});
    pointAt({150, 120}, true);
    pointAt({900, 700}, true);
    EXPECT_FALSE(controller->ignoresMouseEvents());
    pointAt({900, 700});
    EXPECT_TRUE(controller->ignoresMouseEvents());

    // A button held down elsewhere does not keep the panel from taking the pointer.
    pointAt({150, 120}, true);
    EXPECT_FALSE(controller->ignoresMouseEvents());
}

TEST_F(OverlayWindowControllerTest, OpeningTheChatOrPickingTakesThePointerAtOnce) {
    controller->show();
    // No pointer check is asked for here: opening the chat must itself make the panel take the
    // pointer.
    live->setChatOpen(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->ignoresMouseEvents());
    // The next check lets the pointer through away from the pieces again.
    pointAt({1000, 800});
    EXPECT_TRUE(controller->ignoresMouseEvents());
    // Unlike an open chat, picking a position outlasts the next check, even at a point away from
    // the pieces.
    live->setPickingPosition(true);
    QCoreApplication::processEvents();
    pointAt({1000, 800});
    EXPECT_FALSE(controller->ignoresMouseEvents());
}

// The repeated checks stop once the pointer is let through, and an enter event on the window
// starts them again. A held press or position picking keeps them going.
TEST_F(OverlayWindowControllerTest, ChecksThePointerOnlyWhileThePanelMayTakeIt) {
    controller->show();
    given->updateInteractiveRects({QRectF(100, 100, 600, 44)});
    EXPECT_TRUE(controller->isTracking());
    pointAt({900, 700});
    EXPECT_FALSE(controller->isTracking()) << "letting the pointer through, nothing needs checking";

    // The pointer comes into a piece's input region: the window hears of it.
    const QPoint inPiece(150, 120);
    // Set before the event is sent, so that the desktop and the event agree on where the pointer
    // is when the controller reacts.
    desktop.pointerState = {controller->panel()->geometry().topLeft() + inPiece, false};
    QEnterEvent enter(inPiece, inPiece, desktop.pointerState.position);
    // Sent to the native window behind the panel, not to the widget, and that window has to exist,
    // so show comes first.
    QCoreApplication::sendEvent(controller->panel()->windowHandle(), &enter);
    EXPECT_FALSE(controller->ignoresMouseEvents());
    EXPECT_TRUE(controller->isTracking());
    pointAt({150, 120}, true);
    pointAt({900, 700}, true);
    EXPECT_TRUE(controller->isTracking()) << "a press on a piece is held";
    pointAt({900, 700});
    EXPECT_FALSE(controller->isTracking());

    // Picking a position takes the pointer wherever it is, and the checks run until it ends.
    live->setPickingPosition(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller->isTracking());
    pointAt({900, 700});
    EXPECT_TRUE(controller->isTracking());
    // Ending the picking does not settle it alone: the check that follows finds the pointer away
    // from the pieces and stops the tracking.
    live->setPickingPosition(false);
    QCoreApplication::processEvents();
    pointAt({900, 700});
    EXPECT_FALSE(controller->isTracking());
    controller->close();
    EXPECT_FALSE(controller->isTracking());
}

TEST_F(OverlayWindowControllerTest, MovesToTheNextScreenWrappingAndFallsBackWhenOneIsUnplugged) {
    // With one screen the next one is the same one, so the index stays at 0.
    controller->moveToNextScreen();
    EXPECT_EQ(settings.screenIndex(), 0);

    desktop.setScreens(
        {{"A", QRect(0, 0, 1440, 900)}, {"B", QRect(1440, 0, 1920, 1080)}, {"C", QRect(3360, 0, 1280, 800)}});
    // The count is right at once, without a turn of the event loop, while the panel's move is
    // checked only after one.
    EXPECT_EQ(given->screenCount(), 3);
    settings.setScreenIndex(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->panel()->geometry(), QRect(3360, 0, 1280, 800));
    EXPECT_EQ(controller->displayID(), "C");
    // From index 2 of three screens the next is 3, which wraps to 0 and so to screen A.
    controller->moveToNextScreen();
    EXPECT_EQ(settings.screenIndex(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->displayID(), "A");

    // Screen C goes; the panel moves to the primary screen and the preference keeps its value.
    settings.setScreenIndex(2);
    QCoreApplication::processEvents();
    // The last argument makes B the primary screen. Index 2 no longer exists, so the panel goes
    // there and not simply to the first screen in the list.
    desktop.setScreens({{"A", QRect(0, 0, 1440, 900)}, {"B", QRect(1440, 0, 1920, 1080)}}, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->panel()->geometry(), QRect(1440, 0, 1920, 1080));
    EXPECT_EQ(settings.screenIndex(), 2);
}

TEST_F(OverlayWindowControllerTest, TheAutomaticThemeFollowsTheDesktopsScheme) {
    controller->show();
    OverlayContext& context = controller->context();
    // Lets waiting changes run first, then reads panel and root view together, so a scheme that
    // reached only one of them fails the comparison.
    const auto schemes = [&] {
        QCoreApplication::processEvents();
        return std::pair(SchemePalette::schemeOf(controller->panel()),
                         SchemePalette::schemeOf(controller->rootView()));
    };
    const std::pair light(ColorScheme::light, ColorScheme::light);
    const std::pair dark(ColorScheme::dark, ColorScheme::dark);
    settings.setOverlayTheme(velmo::core::ThemeChoice::system);
    context.setSystemScheme(ColorScheme::dark);
    EXPECT_EQ(schemes(), dark);
    context.setSystemScheme(ColorScheme::light);
    EXPECT_EQ(schemes(), light);
    // A chosen theme holds whatever the desktop prefers.
    settings.setOverlayTheme(velmo::core::ThemeChoice::dark);
    context.setSystemScheme(ColorScheme::light);
    EXPECT_EQ(schemes(), dark);
    settings.setOverlayTheme(velmo::core::ThemeChoice::system);
    context.setSystemScheme(ColorScheme::dark);
    EXPECT_EQ(schemes(), dark);
}

// Changing the privacy setting makes a new panel around the same root view. Visibility, geometry,
// scheme and the hold on the pointer must all carry over.
TEST_F(OverlayWindowControllerTest, APrivacyRebuildReplacesThePanelKeepingItsState) {
    settings.setOverlayTheme(velmo::core::ThemeChoice::light);
    QCoreApplication::processEvents();
    controller->show();
    QCoreApplication::processEvents();
    OverlayRootView* root = controller->rootView();
    const QRectF handle = root->handleFrame();
    // Over the toolbar the root view reports, which no later tick can move the pointer off.
    pointAt(handle.center().toPoint());
    ASSERT_FALSE(controller->ignoresMouseEvents());

    for (bool hide : {false, true}) {
        // A QPointer turns null when its object is destroyed, so it can tell later that the old
        // panel is really gone.
        QPointer<OverlayPanel> before = controller->panel();
        settings.setHideFromScreenShare(hide);
        QCoreApplication::processEvents();
        // Deferred deletes are not handled by processEvents when it is called like this, so they
        // are delivered by hand before the old panel is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(before.isNull());
        OverlayPanel* after = controller->panel();
        ASSERT_NE(after, nullptr);
        EXPECT_TRUE(after->isVisible());
        EXPECT_EQ(after->geometry(), QRect(0, 0, 1440, 900));
        EXPECT_EQ(SchemePalette::schemeOf(after), ColorScheme::light);
        EXPECT_FALSE(controller->ignoresMouseEvents());
        EXPECT_EQ(after->content(), root);
        EXPECT_EQ(root->handleFrame(), handle);
        const QVariantMap diagnostics = controller->diagnostics();
        // The setting is reported as chosen, while the two facts on actual sharing stay the same
        // for both values, so the diagnostics do not pass a wish off as a result.
        EXPECT_EQ(diagnostics.value("settingHideFromScreenShare").toBool(), hide);
        EXPECT_FALSE(diagnostics.value("excludedFromScreenSharing").toBool());
        EXPECT_EQ(diagnostics.value("windowServerSharingState").toInt(), -1);
    }
}

TEST_F(OverlayWindowControllerTest, DiagnosticsTellTheFifteenFacts) {
    controller->show();
    // The two rectangles give the count of pieces checked below; it comes from what was reported,
    // not from the widgets that exist.
    given->updateInteractiveRects({QRectF(100, 100, 600, 44), QRectF(100, 150, 830, 300)});
    const QVariantMap diagnostics = controller->diagnostics();
    // Fixes the number of keys, so adding or dropping a fact has to be matched here.
    EXPECT_EQ(diagnostics.size(), 15);
    EXPECT_TRUE(diagnostics.value("exists").toBool());
    EXPECT_TRUE(diagnostics.value("isVisible").toBool());
    EXPECT_EQ(diagnostics.value("frame").toString(), "{{0, 0}, {1440, 900}}");
    EXPECT_EQ(diagnostics.value("screenVisibleFrame").toString(), "{{0, 0}, {1440, 900}}");
    EXPECT_EQ(diagnostics.value("interactivePieces").toInt(), 2);
    EXPECT_TRUE(diagnostics.value("pointOnToolbarIsInteractive").toBool());
    EXPECT_FALSE(diagnostics.value("pointInEmptyCornerIsInteractive").toBool());
    EXPECT_TRUE(diagnostics.value("ignoresMouseEvents").toBool());
    // Without an X server nothing floats.
    EXPECT_EQ(diagnostics.value("level").toInt(), 0);
    EXPECT_FALSE(diagnostics.value("joinsAllSpaces").toBool());
    EXPECT_FALSE(diagnostics.value("showsOverFullScreenApps").toBool());
    // For these only the presence of the key is checked, not the value.
    for (const char* key : {"isOpaque", "excludedFromScreenSharing", "windowServerSharingState",
                            "settingHideFromScreenShare"}) {
        EXPECT_TRUE(diagnostics.contains(key)) << key;
    }
}

// After closing, the panel is still there but hidden, while the root view is destroyed. The second
// call must change nothing.
TEST_F(OverlayWindowControllerTest, CloseStopsEverythingAndReleasesTheRootView) {
    controller->show();
    QPointer<OverlayRootView> root = controller->rootView();
    controller->close();
    controller->close();
    EXPECT_FALSE(controller->panel()->isVisible());
    EXPECT_TRUE(root.isNull());
    // No subscription reacts any more.
    settings.setScreenIndex(3);
    // Opening the chat takes the pointer while the controller is live, so a panel that still lets
    // it through shows that the session is no longer followed.
    live->setChatOpen(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller->ignoresMouseEvents());
}

TEST_F(OverlayWindowControllerTest, WhereNothingFloatsTheOverlayIsANormalWindowTheSizeOfItsPieces) {
    controller->close();
    // Both changes to the desktop come before build, so the new controller starts out with them.
    desktop.floating = false;
    desktop.screenList.append({QStringLiteral("Screen-1"), QRect(1440, 0, 1920, 1080)});
    build();
    controller->show();
    QCoreApplication::processEvents();

    OverlayPanel* panel = controller->panel();
    EXPECT_FALSE(controller->isFloating());
    EXPECT_FALSE(panel->windowFlags() & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint));
    EXPECT_FALSE(panel->testAttribute(Qt::WA_TranslucentBackground));
    ASSERT_FALSE(controller->interactiveRects().isEmpty());
    // Starts as a null rectangle, which a union ignores, so the first piece sets the extent and
    // the origin is not drawn into it.
    QRectF extent;
    for (const QRectF& rect : controller->interactiveRects()) {
        extent |= rect;
    }
    // The 28 is a margin of 14 on each side of the pieces.
    EXPECT_EQ(panel->size(), extent.size().toSize() + QSize(28, 28));
    EXPECT_TRUE(QRectF(panel->rect()).contains(extent)) << "every piece shows in the window";
    EXPECT_EQ(panel->pos(), QPoint(0, 0));

    // The pieces' extent decides, not where they lie.
    given->updateInteractiveRects({QRectF(300, 14, 830, 44), QRectF(300, 64, 400, 200)});
    // The rectangles reach from 300 to 1130 across and from 14 to 264 down, an extent of 830 by
    // 250. With 28 added to each that makes 858 by 278, and the offset of 300 plays no part.
    EXPECT_EQ(panel->size(), QSize(858, 278));

    settings.setScreenIndex(1);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->pos(), QPoint(1440, 0)) << "it goes to the chosen screen, at its own size";
    // Measured afresh, because the rectangles set by hand above may have been replaced by those
    // the root view reports after the move.
    extent = {};
    for (const QRectF& rect : controller->interactiveRects()) {
        extent |= rect;
    }
    EXPECT_EQ(panel->size(), extent.size().toSize() + QSize(28, 28));
}

} // namespace
