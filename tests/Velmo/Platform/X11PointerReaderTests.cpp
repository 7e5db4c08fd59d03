/*
 * Moves the real pointer and checks that X11PointerReader reports its position, pauses once nobody
 * reads, and resumes with the next read.
 */
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11PointerReader.h"
#include "support/EventLoopWait.h"

#include <QGuiApplication>
#include <cstdlib>
#include <gtest/gtest.h>

namespace velmo::app {
namespace {

// Puts the pointer at `point` of the root window, done once the server answers.
void warpPointer(QPoint point) {
    xcb_connection_t* connection = X11Connection::get();
    xcb_warp_pointer(connection, XCB_WINDOW_NONE, X11Connection::root(connection), 0, 0, 0, 0,
                     qint16(point.x()), qint16(point.y()));
    // The focus does not matter. The server handles a connection's requests in order, so its reply
    // shows that the warp before it is done.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

TEST(X11PointerReaderTest, PausesWithoutReadsAndItsFirstReadAfterIsWhereThePointerIsNow) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        GTEST_SKIP() << "needs an X server (DISPLAY)";
    }
    X11PointerReader reader(std::chrono::milliseconds(5));
    warpPointer({100, 200});
    ASSERT_EQ(reader.read().value().position, QPoint(100, 200));
    EXPECT_TRUE(velmo::test::waitUntil([&] { return reader.isPaused(); }));

    // The pointer moves during the pause, so a reader that answered with its last known position
    // would give (100, 200) here.
    warpPointer({300, 400});
    EXPECT_EQ(reader.read().value().position, QPoint(300, 400));
    EXPECT_FALSE(reader.isPaused());
    // Set going again, the worker follows the pointer.
    warpPointer({310, 420});
    EXPECT_TRUE(velmo::test::waitUntil([&] { return reader.read().value().position == QPoint(310, 420); }));
}

} // namespace
} // namespace velmo::app
