/*
 * Drives the overlay on a live X server: xdotool moves the pointer, clicks and types, and
 * waitUntil then turns the event loop until the overlay's state, the window beneath or a screen
 * grab shows the effect. The fixture lays a press-counting window under the overlay, so a click
 * that passes through is counted there. Settings, answers and the pieces factory are prepared
 * before showOverlay, which creates the controller; until then controller and toolbar are null.
 * One further test starts an X server without compositor or window manager and runs this
 * executable again on it for the disabled test.
 */
#include "Components/AnimationTiming.h"
#include "Components/GlassButton.h"
#include "LivePanelFixture.h"
#include "Overlay/AnswerPanel.h"
#include "Overlay/ChatRow.h"
#include "Overlay/InputDeviceList.h"
#include "Overlay/LiveOverlayPieces.h"
#include "Overlay/MicrophoneMenu.h"
#include "Overlay/MoreMenu.h"
#include "Overlay/MoveHandle.h"
#include "Overlay/OverlayContext.h"
#include "Overlay/OverlayPanel.h"
#include "Overlay/OverlayRootView.h"
#include "Overlay/OverlayToolbar.h"
#include "Overlay/OverlayWindowController.h"
#include "Overlay/TranscriptPanel.h"
#include "Platform/SystemOverlayDesktop.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11OverlayWindow.h"
#include "Platform/X11/X11Windows.h"
#include "PressCounter.h"
#include "StandInPiece.h"
#include "support/EventLoopWait.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QToolTip>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace velmo::app;
using velmo::test::waitUntil;

namespace {

// A long answer: taller than the answer panel's body.
QString longAnswer() {
    QStringList paragraphs;
    for (int i = 1; i <= 30; ++i) {
        paragraphs << QStringLiteral("Paragraph %1 of a long answer that goes on.").arg(i);
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

// Runs xdotool with `arguments`; true when it succeeded.
bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // waitForFinished blocks without turning this thread's event loop, so the windows of the test
    // handle the resulting input only once the caller waits with waitUntil. It also returns false
    // when xdotool cannot be started or takes longer than 10 seconds.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// xdotool speaks in the server's device pixels; the tests in Qt's logical ones.
QPoint devicePoint(QPoint logical) {
    // Rounds only after scaling, so fractional ratios stay exact to the pixel: at 1.5, (101, 51)
    // becomes (151.5, 76.5) and then (152, 77).
    return (QPointF(logical) * QGuiApplication::primaryScreen()->devicePixelRatio()).toPoint();
}

// The colour of an image (of the screen or a widget) at a logical point of it.
QColor pixelAt(const QImage& image, QPoint logical) {
    // Uses the image's own ratio, since a grab carries the ratio it was taken at. The point is
    // relative to the image's top left, so widget images need mapFromGlobal first.
    return image.pixelColor((QPointF(logical) * image.devicePixelRatio()).toPoint());
}

// Move and click go out in one xdotool run, so the overlay gets no turn of the event loop between
// them. The test of a click that follows the pointer off a piece depends on this.
bool clickAt(QPoint logical) {
    const QPoint point = devicePoint(logical);
    return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

// Returns when xdotool has exited, before our windows have handled the motion; callers wait for
// the state they expect.
bool movePointer(QPoint logical) {
    const QPoint point = devicePoint(logical);
    return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

// Presses (down) or releases the left button where the pointer is.
bool leftButton(bool down) {
    // The button stays down in the server after xdotool exits, which lets a drag span several
    // calls.
    return xdotool({down ? QStringLiteral("mousedown") : QStringLiteral("mouseup"), QStringLiteral("1")});
}

// Members are destroyed in reverse order, so the controller, declared last, goes before the window
// beneath, the desktop and the device list, and the base class's live objects go after all of
// these.
class OverlayWindowX11Test : public velmo::test::LivePanelFixture {
protected:
    // The device list gets a source that returns no microphones, so the tests do not depend on the
    // machine's audio hardware. Instant timing keeps animations from delaying the states waited
    // for.
    OverlayWindowX11Test() : devices([] { return std::vector<velmo::core::AudioInputDevice>(); }) {
        AnimationTiming::setCurrent(AnimationTiming::instant());
        // A managed window of ours beneath the overlay, covering the screen, holding the focus.
        beneath.setWindowTitle(QStringLiteral("Beneath"));
        // The same area the overlay is expected to fill, so a click that passes through anywhere
        // lands on this window.
        beneath.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        beneath.show();
        beneath.activateWindow();

        // With the transcript shown and not minimized, the overlay carries a transcript panel,
        // which the menu test looks up.
        settings.setTranscriptVisible(true);
        settings.setTranscriptMinimized(false);
        pieces = LiveOverlayPieces(*live, devices);
    }

    ~OverlayWindowX11Test() override {
        // The controller is still null if a test ended before showOverlay.
        if (controller) {
            controller->close();
        }
    }

    // Pieces of plain colours where a test reads the screen's pixels.
    OverlayWindowController::PiecesFactory standIns() {
        // The returned factory captures this and fills in standInToolbar when it runs, so it must
        // not outlive the fixture. A test assigns it to pieces before showOverlay.
        return [this](OverlayContext& context) {
            OverlayPieces made;
            made.toolbar = standInToolbar = new velmo::test::PressCounter(QColor(40, 110, 190));
            standInToolbar->setFixedSize(600, 44);
            PieceFrames::reportsPieceFrame(standInToolbar);
            made.transcriptPanel = new velmo::test::StandInPiece(QSize(340, 420), QColor(60, 60, 70, 220));
            // Handed over as a callback, so this panel is built only when the callback runs, and
            // whoever runs it decides `top`.
            made.answerPanel = [this, &context](bool top) -> QWidget* {
                return new AnswerPanel(*live, context, top, shortcuts());
            };
            return made;
        };
    }

    // Builds the controller from the current settings and pieces, then waits until clicks can be
    // aimed. A visible panel is not enough: interactive rectangles must exist, and the server must
    // hold an input region with at least one rectangle. A failed query counts as 0 and keeps the
    // wait going. Returns false on timeout.
    bool showOverlay() {
        controller =
            std::make_unique<OverlayWindowController>(*live, settings, OverlayHost{}, pieces, desktop);
        toolbar = qobject_cast<OverlayToolbar*>(controller->rootView()->toolbar());
        controller->show();
        return waitUntil([&] {
            return beneath.isVisible() && controller->panel()->isVisible() &&
                   !controller->interactiveRects().isEmpty() &&
                   X11OverlayWindow::inputRectangleCount(controller->panel()->winId()).value_or(0) > 0;
        });
    }

    // Overlay points count from the panel's top left, which need not be the screen's: with the
    // panel at (0, 30), (20, 400) becomes (20, 430).
    QPoint screenPoint(QPointF overlayPoint) const {
        return controller->panel()->geometry().topLeft() + overlayPoint.toPoint();
    }

    // The centre of a widget inside the overlay, on the screen.
    static QPoint centreOf(const QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

    InputDeviceList devices;
    SystemOverlayDesktop desktop;
    OverlayWindowController::PiecesFactory pieces;
    // Its press count tells whether a click went through the overlay.
    velmo::test::PressCounter beneath;
    OverlayToolbar* toolbar = nullptr;
    velmo::test::PressCounter* standInToolbar = nullptr;
    std::unique_ptr<OverlayWindowController> controller;
};

TEST_F(OverlayWindowX11Test, FloatsOverrideRedirectOverTheScreen) {
    ASSERT_TRUE(showOverlay());
    ASSERT_TRUE(controller->isFloating());
    const WId window = controller->panel()->winId();
    // A window manager leaves override-redirect windows alone, so staying on top is up to the
    // overlay itself; the stacking order may settle late, hence the wait below.
    EXPECT_TRUE(X11OverlayWindow::isOverrideRedirect(window));
    EXPECT_EQ(controller->panel()->geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_TRUE(waitUntil([&] { return X11OverlayWindow::isTopmost(window); }));
    const QVariantMap diagnostics = controller->diagnostics();
    EXPECT_EQ(diagnostics.value("level").toInt(), 25);
    EXPECT_TRUE(diagnostics.value("joinsAllSpaces").toBool());
    EXPECT_FALSE(diagnostics.value("isOpaque").toBool());
    EXPECT_EQ(controller->displayID(), QGuiApplication::primaryScreen()->name());
}

TEST_F(OverlayWindowX11Test, AClickBetweenThePiecesReachesTheWindowBeneath) {
    ASSERT_TRUE(showOverlay());
    const QRect screen = controller->panel()->geometry();
    const QPoint empty(screen.right() - 40, screen.bottom() - 40);
    // Stops before the click if the diagnostics call the empty corner interactive, which separates
    // a wrong region from a click that got lost.
    ASSERT_FALSE(controller->diagnostics().value("pointInEmptyCornerIsInteractive").toBool());
    ASSERT_TRUE(clickAt(empty));
    EXPECT_TRUE(waitUntil([&] { return beneath.presses == 1; }));
}

// While the panel takes the pointer over a piece, a click beside the pieces that comes before the
// next pointer check (here the event loop does not turn between the move and the click) is not
// the panel's either.
TEST_F(OverlayWindowX11Test, AClickThatFollowsThePointerOffAPieceReachesTheWindowBeneath) {
    ASSERT_TRUE(showOverlay());
    // front() has an element here because showOverlay waited for the interactive rectangles to be
    // non-empty.
    ASSERT_TRUE(movePointer(screenPoint(controller->interactiveRects().front().center())));
    // Makes sure the panel is really taking the pointer; otherwise the click below would pass
    // through without testing the change back.
    ASSERT_TRUE(waitUntil([&] { return !controller->ignoresMouseEvents(); }));
    const QRect screen = controller->panel()->geometry();
    ASSERT_TRUE(clickAt(QPoint(screen.right() - 40, screen.bottom() - 40)));
    EXPECT_TRUE(waitUntil([&] { return beneath.presses == 1; }));
}

TEST_F(OverlayWindowX11Test, AClickOnTheToolbarReachesTheOverlay) {
    ASSERT_TRUE(showOverlay());
    ASSERT_NE(toolbar, nullptr);
    // A tap on the move handle opens the position picker.
    ASSERT_TRUE(clickAt(centreOf(toolbar->moveHandle())));
    EXPECT_TRUE(waitUntil([&] { return live->state().isPickingPosition(); }));
    // Read only after the picker has opened, when the click is known to have been handled.
    EXPECT_EQ(beneath.presses, 0);
}

TEST_F(OverlayWindowX11Test, DraggingTheToolbarsHandleSnapsTheOverlayWhereItIsDropped) {
    ASSERT_TRUE(showOverlay());
    ASSERT_NE(toolbar, nullptr);
    ASSERT_EQ(settings.anchor(), velmo::core::OverlayAnchor::topCenter);
    const QPoint grip = centreOf(toolbar->moveHandle());
    const QRect canvas = controller->panel()->geometry();
    // The bar's centre goes into the lower half of the screen, as far right as the whole bar stays on
    // it: the right third on a wide screen; on a narrow one (a high-density screen's logical
    // pixels) the bar is too wide to leave the middle third.
    const int right = std::min(canvas.width() * 5 / 6, canvas.width() - toolbar->width() / 2 - 20);
    const QPoint target = canvas.topLeft() + QPoint(right, canvas.height() * 3 / 4);
    // Must follow the choice of `right` above. For a bar 600 wide on a canvas of 1920, right is
    // min(1600, 1600) = 1600, beyond 1280, so bottomRight. On a canvas of 960 it is min(800, 640)
    // = 640, not beyond 640, so bottomCenter.
    const auto expected = right > canvas.width() * 2 / 3 ? velmo::core::OverlayAnchor::bottomRight
                                                         : velmo::core::OverlayAnchor::bottomCenter;
    // Measured between the bar's centres but added to the grip point, so the pointer keeps hold of
    // the handle while the bar's centre arrives at the target.
    const QPoint travel = target - screenPoint(QRectF(toolbar->geometry()).center());

    ASSERT_TRUE(movePointer(grip));
    ASSERT_TRUE(leftButton(true));
    // Turns the event loop so that the press is handled before the pointer moves on.
    ASSERT_TRUE(waitUntil([&] { return !controller->ignoresMouseEvents(); }));
    // A short first move starts the drag, and the test confirms that before the long move.
    ASSERT_TRUE(movePointer(grip + QPoint(20, 10)));
    ASSERT_TRUE(waitUntil([&] { return controller->isDragging(); }));
    ASSERT_TRUE(movePointer(grip + travel));
    // The translation equals the whole travel from the press point, so the first 20 by 10 step is
    // included in it. Releasing only after this wait ensures that the last motion counts for the
    // drop.
    ASSERT_TRUE(waitUntil([&] { return controller->rootView()->dragTranslation() == QPointF(travel); }));
    ASSERT_TRUE(leftButton(false));

    EXPECT_TRUE(waitUntil([&] { return !controller->isDragging(); }));
    EXPECT_EQ(settings.anchor(), expected);
    // A tap on the same handle opens the picker; a release that ends a drag must not.
    EXPECT_FALSE(live->state().isPickingPosition());
    // Anchored at the bottom now, the bar stays where it was dropped.
    const QPointF centre = screenPoint(QRectF(toolbar->geometry()).center());
    // One pixel of tolerance covers the rounding to whole points.
    EXPECT_NEAR(centre.x(), target.x(), 1);
    EXPECT_NEAR(centre.y(), target.y(), 1);
    // Away from the pieces the panel lets the pointer through again.
    ASSERT_TRUE(movePointer(canvas.topLeft() + QPoint(40, 40)));
    EXPECT_TRUE(waitUntil([&] { return controller->ignoresMouseEvents(); }));
}

TEST_F(OverlayWindowX11Test, StaysAboveAFullScreenWindowOfAnotherClient) {
    ASSERT_TRUE(showOverlay());
    // Another client: a connection of its own, asking the window manager for full screen.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even on failure, so the error has to be asked for.
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    // Points into data owned by the connection and is valid only until xcb_disconnect.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    const xcb_window_t window = xcb_generate_id(other);
    const quint32 values[] = {screen->white_pixel};
    xcb_create_window(other, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL, values);
    // Creates the atom if the server does not know it yet. The reply is allocated by xcb and must
    // be freed; without a reply the result is XCB_ATOM_NONE.
    const auto atom = [&](const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(other, xcb_intern_atom(other, 0, quint16(strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return result;
    };
    const xcb_atom_t fullScreen = atom("_NET_WM_STATE_FULLSCREEN");
    // Set before the window is mapped: a window manager reads the initial state from this property
    // at mapping, while a mapped window would have to ask by client message.
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1,
                        &fullScreen);
    xcb_map_window(other, window);
    // xcb buffers requests; without the flush the property and the mapping could stay unsent while
    // the loop below waits.
    xcb_flush(other);
    // Managed, shown and full screen: its frame covers the screen.
    ASSERT_TRUE(waitUntil([&] {
        // Looked up anew on each try, because the window manager may put the window into a frame
        // only after mapping. Window ids are valid across the whole server, so our own connection
        // can query the other client's window.
        const xcb_window_t frame = X11Windows::topLevel(window);
        xcb_connection_t* connection = X11Connection::get();
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, frame), nullptr);
        // A missing reply gives a null geometry and counts as not covering yet.
        const bool covers = geometry && geometry->width == screen->width_in_pixels &&
                            geometry->height == screen->height_in_pixels;
        free(geometry);
        return frame != XCB_WINDOW_NONE && !X11Windows::isOffScreen(frame) && covers;
    }));
    // Puts the full-screen window to the front once more, so the overlay has to come out on top
    // after a raise and not merely by having been mapped earlier.
    ASSERT_TRUE(xdotool({QStringLiteral("windowraise"), QString::number(window)}));

    const WId panel = controller->panel()->winId();
    EXPECT_TRUE(waitUntil([&] { return X11OverlayWindow::isTopmost(panel); }));
    EXPECT_TRUE(controller->diagnostics().value("showsOverFullScreenApps").toBool());
    xcb_destroy_window(other, window);
    xcb_disconnect(other);
}

TEST_F(OverlayWindowX11Test, ItsOwnMenusOpenOverTheAnswerAndTranscriptPanels) {
    settings.setOverlayTheme(velmo::core::ThemeChoice::dark);
    // The long answer fills the answer panel, which gives the menus something to overlap.
    answer({longAnswer()});
    ASSERT_TRUE(showOverlay());
    const WId panel = controller->panel()->winId();
    ASSERT_TRUE(waitUntil([&] { return desktop.isTopmost(panel); }));
    const auto screenRect = [](const QWidget* widget) {
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    };
    QWidget* answerPanel = controller->rootView()->answerPanel();
    QWidget* transcript = controller->rootView()->findChild<TranscriptPanel*>();
    ASSERT_NE(transcript, nullptr);
    for (MenuButton* button : {static_cast<MenuButton*>(toolbar->moreMenu()),
                               static_cast<MenuButton*>(toolbar->microphoneMenu())}) {
        SCOPED_TRACE(button->accessibleName().toStdString());
        ASSERT_TRUE(clickAt(centreOf(button)));
        QMenu* menu = button->menu();
        ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
        // The sample must lie where the menu crosses a panel; elsewhere the menu's colour would
        // say nothing about their order. The answer panel is tried first, then the transcript.
        QRect overlap = screenRect(menu).intersected(screenRect(answerPanel));
        if (overlap.isEmpty()) {
            overlap = screenRect(menu).intersected(screenRect(transcript));
        }
        ASSERT_FALSE(overlap.isEmpty());
        // The menu renders itself here, whatever lies over it on the screen, which gives the
        // colour to expect at the sample point.
        const QImage drawn = menu->grab().toImage();
        const QPoint sample = overlap.center();
        const QColor expected = pixelAt(drawn, menu->mapFromGlobal(sample));
        // Grabs the root window afresh on each call, so that waitUntil can poll it as the screen
        // changes.
        const auto menuShows = [&] {
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            return pixelAt(screen, sample) == expected;
        };
        EXPECT_TRUE(waitUntil(menuShows));
        // The overlay is not covered by its own menu, and raising it over another window keeps
        // the menu above.
        EXPECT_TRUE(desktop.isTopmost(panel));
        ASSERT_TRUE(xdotool({QStringLiteral("windowraise"), QString::number(beneath.winId())}));
        // Both must hold at once: an overlay that raised itself above its own menu would be
        // topmost but hide the sample.
        EXPECT_TRUE(waitUntil([&] { return desktop.isTopmost(panel) && menuShows(); }));
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir::current().absoluteFilePath(
            button->accessibleName().replace(u' ', u'-') + QStringLiteral(".png")));
        menu->close();
        // The next button needs a click of its own, which an open popup would take.
        ASSERT_TRUE(waitUntil([&] { return !menu->isVisible(); }));
    }
}

TEST_F(OverlayWindowX11Test, ItsControlsShowTheirTooltipsOnHoverWhileAnotherWindowIsActive) {
    ASSERT_TRUE(showOverlay());
    // Qt by default shows tooltips only in active windows, so the test means something only while
    // the window beneath is the active one.
    ASSERT_TRUE(waitUntil([&] { return beneath.isActiveWindow(); }));
    for (QWidget* control :
         {static_cast<QWidget*>(toolbar->moveHandle()), static_cast<QWidget*>(toolbar->screenshotButton())}) {
        SCOPED_TRACE(control->toolTip().toStdString());
        ASSERT_FALSE(control->toolTip().isEmpty());
        // Arrives one pixel beside the centre first, so the second move is real motion inside the
        // control.
        ASSERT_TRUE(movePointer(centreOf(control) + QPoint(1, 0)));
        ASSERT_TRUE(movePointer(centreOf(control)));
        EXPECT_TRUE(
            waitUntil([&] { return QToolTip::isVisible() && QToolTip::text() == control->toolTip(); }));
        ASSERT_TRUE(movePointer(screenPoint(QPointF(20, 400))));
        QToolTip::hideText();
    }
    // Hovering must not have taken the activation from the window beneath.
    EXPECT_FALSE(controller->panel()->isActiveWindow());
}

TEST_F(OverlayWindowX11Test, TypedKeysReachTheChatAfterItOpens) {
    ASSERT_TRUE(showOverlay());
    // Another window has the keyboard first.
    ASSERT_TRUE(waitUntil([&] { return beneath.isActiveWindow(); }));
    ASSERT_TRUE(clickAt(centreOf(toolbar->chatButton())));
    ChatRow* chat = nullptr;
    // The row is searched for again on each try, since it may not exist until the click is
    // handled. Once this passes, chat is non-null and its field has the focus; keys typed earlier
    // could go to the window beneath.
    ASSERT_TRUE(waitUntil([&] {
        chat = controller->rootView()->findChild<ChatRow*>();
        return chat && chat->isVisible() && chat->field()->hasFocus();
    }));
    ASSERT_TRUE(xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("hello")}));
    // xdotool has finished typing by now, but the keys are handled only as this wait turns the
    // event loop.
    EXPECT_TRUE(waitUntil([&] { return live->state().chatDraft() == QStringLiteral("hello"); }));
    EXPECT_EQ(chat->field()->text(), QStringLiteral("hello"));
}

TEST_F(OverlayWindowX11Test, PictureOfTheLiveOverlay) {
    say(QStringLiteral("How would you design a cache for a busy web service?"), 4);
    live->ingest(
        velmo::core::SpeechUpdate{QStringLiteral("I would start by measuring the traffic."), true, 5, 7},
        velmo::core::Speaker::me);
    answer({QStringLiteral(
        "**Start with the access pattern.** Measure which keys are hot, then put an "
        "in-memory cache in front of the database with a least-recently-used policy.\n\n"
        "- Write through for data that must stay fresh\n- Expire entries after a few minutes\n")});
    ASSERT_TRUE(showOverlay());
    // Rendered from the widget, not the screen, so the overlay is not in it and it can serve as
    // the reference.
    const QImage backdrop = beneath.grab().toImage();
    // A point on the bar's glass, between its controls.
    const QPoint onGlass =
        screenPoint(QPointF(toolbar->geometry().left() + 8, toolbar->geometry().center().y()));
    QImage image;
    // A pixel that differs from the backdrop shows that the bar has reached the screen. The image
    // of the successful try is kept, so the check beside the pieces and the saved picture use the
    // same frame.
    ASSERT_TRUE(waitUntil([&] {
        image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return pixelAt(image, onGlass) != pixelAt(backdrop, beneath.mapFromGlobal(onGlass));
    }));
    // The backdrop shows through beside the pieces.
    const QRect screen = controller->panel()->geometry();
    const QPoint beside(screen.right() - 40, screen.bottom() - 40);
    // Exact equality: the overlay must add no tint at all outside its pieces.
    EXPECT_EQ(pixelAt(image, beside), pixelAt(backdrop, beneath.mapFromGlobal(beside)));
    image.save(QDir::current().absoluteFilePath(QStringLiteral("live-overlay.png")));
}

} // namespace

namespace {

// A bare X server of the test's own, with neither compositor nor window manager.
class BareXServer {
public:
    BareXServer() {
        // Starts at a number derived from the process id, which spreads test processes running
        // side by side: id 12345 gives 180 + 45 = 225. Numbers with a socket or lock file are
        // skipped, up to 259.
        for (int number = 180 + int(QCoreApplication::applicationPid() % 50); number < 260; ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) ||
                QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) {
                continue;
            }
            server_.start(QStringLiteral("Xvfb"),
                          {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp")});
            // A started process does not accept clients yet, so the socket is awaited as well.
            if (server_.waitForStarted(5000) &&
                waitUntil([&] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); },
                          10000)) {
                display_ = QStringLiteral(":%1").arg(number);
            }
            // Only the first free number is tried. If the server does not come up, display_ stays
            // empty, and the test checks for that.
            return;
        }
    }
    ~BareXServer() {
        if (server_.state() != QProcess::NotRunning) {
            // A polite end first, which lets the server remove its socket and lock file; kill
            // follows after 5 seconds.
            server_.terminate();
            if (!server_.waitForFinished(5000)) {
                server_.kill();
                server_.waitForFinished(5000);
            }
        }
    }
    const QString& display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

TEST(OverlayWithoutCompositor, ThePiecesStayDrawnAndTheRestPassesClicks) {
    BareXServer server;
    ASSERT_FALSE(server.display().isEmpty());
    // The test below, run in a process of its own on that server.
    QProcess child;
    // Changes a copy, so this process keeps its own display. Qt connects to the X server when the
    // application object is created, which is why the other server needs a new process.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("VELMO_X_DISPLAY_FILE"));
    environment.insert(QStringLiteral("DISPLAY"), server.display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The filter must match the disabled test's name exactly: when nothing matches, gtest runs no
    // test and still exits with 0.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=OverlayWindowX11Test.DISABLED_OnABareServer")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

// Run by the test above on a server without a compositor.
TEST_F(OverlayWindowX11Test, DISABLED_OnABareServer) {
    // Guards against a run on an ordinary desktop, where the shaping checked below would not be
    // called for.
    ASSERT_FALSE(X11OverlayWindow::hasCompositor());
    // Must come before showOverlay, which passes the factory to the controller.
    pieces = standIns();
    ASSERT_TRUE(showOverlay());
    // Without a compositor a translucent window cannot blend with what lies beneath, so the window
    // itself is cut to its pieces.
    EXPECT_TRUE(controller->isShapedToPieces());

    const QRect screen = controller->panel()->geometry();
    ASSERT_TRUE(clickAt(QPoint(screen.right() - 40, screen.bottom() - 40)));
    EXPECT_TRUE(waitUntil([&] { return beneath.presses == 1; }));
    ASSERT_TRUE(clickAt(screenPoint(QRectF(standInToolbar->geometry()).center())));
    EXPECT_TRUE(waitUntil([&] { return standInToolbar->presses == 1; }));

    // The pieces are drawn, the backdrop beside them is the window beneath.
    QImage image;
    EXPECT_TRUE(waitUntil([&] {
        image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QColor onToolbar = pixelAt(image, screenPoint(QRectF(standInToolbar->geometry()).center()));
        const QColor beside = pixelAt(image, QPoint(screen.right() - 40, screen.bottom() - 40));
        // The bar is painted (40, 110, 190), so blue above 150 and red below 80 recognise it with
        // some margin.
        return onToolbar.blue() > 150 && onToolbar.red() < 80 && beside != QColor(Qt::black);
    }));
    image.save(QDir::current().absoluteFilePath(QStringLiteral("live-overlay-without-compositor.png")));
}

} // namespace
