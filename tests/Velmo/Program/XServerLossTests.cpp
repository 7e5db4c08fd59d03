#include "LaunchedProgram.h"
#include "PrivateDisplay.h"
#include "support/EventLoopWait.h"

#include <Models/SessionStatus.h>
#include <Overlay/OverlayPanel.h>
#include <QDateTime>
#include <Storage/Database.h>
#include <gtest/gtest.h>

namespace velmo::test {
namespace {

// The X server going away under a live session: Qt's X11 client ends the program with status 1 at
// once, and the session is stored ended then, not left live for the next start to find.
TEST(XServerLoss, endsTheLiveSessionAndStoresItWhenTheProgramGoes) {
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    ProgramFolders folders;
    auto environment = folders.environment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    // No sound server: the session goes live without its audio, and no test's server is touched.
    environment.insert(QStringLiteral("PULSE_SERVER"),
                       QStringLiteral("unix:") + folders.path(QStringLiteral("runtime/no-sound-server")));
    LaunchedProgram program(folders, {}, environment);
    const QString title = QStringLiteral("TalkZaffo");
    ASSERT_TRUE(waitUntil([&] { return visibleWindows(title, display.name()).size() == 1; }, 15000))
        << program.standardError().toStdString();
    ASSERT_TRUE(startLiveSessionAsAUser(visibleWindows(title, display.name()).value(0), display.name()));
    ASSERT_TRUE(waitUntil(
        [&] { return visibleWindows(app::OverlayPanel::title, display.name()).size() == 1; }, 15000))
        << program.standardError().toStdString();

    const double killedAt = double(QDateTime::currentMSecsSinceEpoch()) / 1000;
    ASSERT_TRUE(display.kill());
    EXPECT_EQ(program.exitCode(10000), 1) << program.standardError().toStdString();

    auto database = core::Database::open(folders.path(QStringLiteral("data/TalkZaffo/talkzaffo.sqlite")));
    ASSERT_TRUE(database);
    const auto sessions = (*database)->sessions();
    ASSERT_TRUE(sessions);
    ASSERT_EQ(sessions->size(), 1u);
    const auto& session = sessions->front();
    EXPECT_EQ(session.status, core::SessionStatus::ended);
    ASSERT_TRUE(session.startedAt && session.endedAt);
    // When the program went, not at its last heartbeat.
    EXPECT_GE(*session.endedAt, killedAt - 0.5);
    EXPECT_LE(*session.endedAt, killedAt + 10);
}

} // namespace
} // namespace velmo::test
