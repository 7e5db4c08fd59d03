/*
 * Checks the X server setup from two sides: the pixels that reach the screen and the processes
 * that stay behind. The first test shows two Qt windows on the server this program is connected
 * to, asks it over xcb for a window's parent, and reads the mixed colour from a screen grab. The
 * second has a child shell start another server through a script, reads pid files from a temporary
 * folder, kills the child and waits for the listed processes to end. Both poll with waitUntil,
 * because the other processes act in their own time.
 */
#include "support/EventLoopWait.h"
#include "support/ProcessLiveness.h"

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

using velmo::test::waitUntil;

namespace {

// A window filled with one colour, its alpha written as it is.
class ColourWindow : public QWidget {
public:
    explicit ColourWindow(QColor colour) : colour_(colour) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Source mode replaces the pixels, alpha included. The default mode would blend the colour
        // into the window's own buffer, and the compositor would get a different alpha from the
        // 128 the test calculates with.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), colour_);
    }

private:
    QColor colour_;
};

// Qt's own connection, which Qt closes. It needs the xcb platform: on another one nativeInterface
// returns null.
xcb_connection_t* connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

struct Tree {
    xcb_window_t root = XCB_NONE;
    xcb_window_t parent = XCB_NONE;
};

// Both fields stay XCB_NONE when the query fails, so callers must tell that apart from a real
// parent. The reply is malloc'ed by xcb and freed here.
Tree treeOf(xcb_window_t window) {
    Tree tree;
    if (xcb_query_tree_reply_t* reply =
            xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window), nullptr)) {
        tree = {reply->root, reply->parent};
        std::free(reply);
    }
    return tree;
}

bool exposed(const QWidget& widget) {
    return widget.windowHandle() && widget.windowHandle()->isExposed();
}

std::string describe(QColor colour) {
    return "(" + std::to_string(colour.red()) + ", " + std::to_string(colour.green()) + ", " +
           std::to_string(colour.blue()) + ")";
}

// A managed window gets a frame from the window manager, and a half-transparent window over it
// shows, on the screen itself, a mix of both colours: the compositor blends them.
TEST(XServer, TranslucentWindowBlendsWithTheWindowBelowThroughTheCompositor) {
    ColourWindow below(QColor(0, 0, 255));
    below.resize(600, 400);
    below.show();
    ASSERT_TRUE(waitUntil([&] { return exposed(below); }));
    const auto belowId = static_cast<xcb_window_t>(below.winId());
    // An unframed top-level window has the root as its parent; a frame puts another window in
    // between. XCB_NONE is ruled out so that a failed query does not pass for a frame.
    ASSERT_TRUE(waitUntil([&] {
        const Tree tree = treeOf(belowId);
        return tree.parent != XCB_NONE && tree.parent != tree.root;
    })) << "the window manager did not reparent a managed window";

    // Taken only after the reparenting, since the frame can shift the client area and every later
    // position is relative to it.
    const QPoint origin = below.windowHandle()->mapToGlobal(QPoint(0, 0));
    ColourWindow above(QColor(255, 0, 0, 128));
    // Bypassing the window manager keeps this window without a frame and exactly where setGeometry
    // puts it.
    above.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::Tool);
    // Gives the native window an alpha channel, so it has to be set before show() creates that
    // window.
    above.setAttribute(Qt::WA_TranslucentBackground);
    above.setAttribute(Qt::WA_ShowWithoutActivating);
    above.setGeometry(QRect(origin + QPoint(150, 100), QSize(300, 200)));
    above.show();
    ASSERT_TRUE(waitUntil([&] { return exposed(above); }));

    // The upper window covers 150 to 449 across and 100 to 299 down from the origin, so (300, 200)
    // is in its middle, while (50, 50) shows only the lower window.
    const QPoint overlap = origin + QPoint(300, 200);
    const QPoint belowOnly = origin + QPoint(50, 50);
    QColor blended;
    QColor plain;
    const bool composited = waitUntil(
        [&] {
            // Window 0 is the whole screen, so the grab holds the composited result. Global
            // positions serve as pixel indexes, which needs a primary screen at (0, 0) with a
            // device pixel ratio of 1.
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            blended = screen.pixelColor(overlap);
            plain = screen.pixelColor(belowOnly);
            // Loose bounds only tell that blending has begun: opaque red lacks the blue and bare
            // blue lacks the red. The exact mix is checked after the wait.
            return plain == QColor(0, 0, 255) && blended.red() > 60 && blended.blue() > 60;
        },
        15000);
    ASSERT_TRUE(composited) << "overlap " << describe(blended) << ", window below alone " << describe(plain);
    // Red at alpha 128/255 over blue: 128 of red and 127 of blue.
    EXPECT_NEAR(blended.red(), 128, 8) << describe(blended);
    EXPECT_NEAR(blended.green(), 0, 8) << describe(blended);
    EXPECT_NEAR(blended.blue(), 127, 8) << describe(blended);
}

// A test run killed outright must not leave its X server behind: once the process that started
// the server is gone, the server, the window manager and the compositor end too.
TEST(XServer, EndsOnceTheProcessThatStartedItIsKilled) {
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString dir = temporary.filePath(QStringLiteral("x"));
    QProcess starter;
    // In bash -c the first extra argument becomes $0, here the script, and the second $1, the
    // folder. The exec turns the shell itself into sleep under the same pid, so killing the
    // starter leaves no sleeping child.
    starter.start(QStringLiteral("bash"),
                  {QStringLiteral("-c"),
                   QStringLiteral(R"("$0" start "$1" && echo started && exec sleep 600)"),
                   QStringLiteral(VELMO_X_SERVER_SCRIPT), dir});
    ASSERT_TRUE(starter.waitForStarted(5000));
    QByteArray output;
    ASSERT_TRUE(waitUntil(
        [&] {
            output += starter.readAllStandardOutput();
            // A shell that has already ended also stops the wait, so a failing script is reported
            // at once and not after a minute.
            return output.contains("started") || starter.state() == QProcess::NotRunning;
        },
        60000));
    ASSERT_TRUE(output.contains("started")) << starter.readAllStandardError().toStdString();

    std::vector<std::pair<QString, QByteArray>> parts;
    for (const QString& name : {QStringLiteral("xvfb"), QStringLiteral("openbox"), QStringLiteral("xcompmgr"),
                                QStringLiteral("watchdog")}) {
        QFile file(dir + QLatin1Char('/') + name + QStringLiteral(".pid"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray pid = file.readAll().split(' ').value(0);
        // Each part must be seen alive first, or its absence after the kill would prove nothing.
        ASSERT_TRUE(velmo::test::isProcessRunning(pid)) << name.toStdString();
        parts.emplace_back(name, pid);
    }

    // Sends SIGKILL, which the process cannot catch, so no exit handler of its own can do the
    // cleaning up.
    starter.kill();
    ASSERT_TRUE(starter.waitForFinished(5000));
    std::string left;
    const bool gone = waitUntil(
        [&] {
            left.clear();
            for (const auto& [name, pid] : parts) {
                if (velmo::test::isProcessRunning(pid)) {
                    left += name.toStdString() + " ";
                }
            }
            return left.empty();
        },
        15000);
    EXPECT_TRUE(gone) << "still running: " << left;
}

} // namespace
