#include "LaunchedProgram.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"

#include <App/LaunchOptions.h>
#include <Models/SessionKind.h>
#include <Models/SessionStatus.h>
#include <Overlay/OverlayPanel.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <Storage/Database.h>
#include <csignal>
#include <gtest/gtest.h>

namespace velmo::test {
namespace {

const QString title = QStringLiteral("TalkZaffo");

// The windows of other launches are gone before the next test looks for its own.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(waitUntil([] { return visibleWindows(title).isEmpty(); }));
    }

    bool mainWindowShown() {
        return waitUntil([] { return visibleWindows(title).size() == 1; }, 15000);
    }

    ProgramFolders folders;
};

TEST_F(ProgramTest, aSecondLaunchShowsTheFirstOnesWindowAndLeaves) {
    LaunchedProgram first(folders);
    ASSERT_TRUE(mainWindowShown()) << first.standardError().toStdString();
    const auto window = visibleWindows(title).value(0);
    // Closing the window leaves the program running.
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+w")}));
    ASSERT_TRUE(waitUntil([] { return visibleWindows(title).isEmpty(); }));
    EXPECT_EQ(first.process().state(), QProcess::Running);

    LaunchedProgram second(folders);
    EXPECT_EQ(second.exitCode(10000), 0) << second.standardError().toStdString();
    EXPECT_TRUE(mainWindowShown()) << "the first program shows its window again";
    EXPECT_EQ(first.process().state(), QProcess::Running);

    ::kill(pid_t(first.process().processId()), SIGTERM);
    EXPECT_EQ(first.exitCode(10000), 0) << first.standardError().toStdString();
}

TEST_F(ProgramTest, quitsWithStatusZeroOnSigtermOrSigint) {
    for (const int signal : {SIGTERM, SIGINT}) {
        LaunchedProgram program(folders);
        ASSERT_TRUE(mainWindowShown()) << program.standardError().toStdString();
        ::kill(pid_t(program.process().processId()), signal);
        EXPECT_EQ(program.exitCode(10000), 0) << signal;
        ASSERT_TRUE(waitUntil([] { return visibleWindows(title).isEmpty(); }));
    }
}

TEST_F(ProgramTest, sigtermWhileLiveEndsTheSessionStoresItAndExitsZero) {
    auto environment = folders.environment();
    // No sound server: the session goes live without its audio, and no test's server is touched.
    environment.insert(QStringLiteral("PULSE_SERVER"),
                       QStringLiteral("unix:") + folders.path(QStringLiteral("runtime/no-sound-server")));
    LaunchedProgram program(folders, {}, environment);
    ASSERT_TRUE(mainWindowShown()) << program.standardError().toStdString();
    ASSERT_TRUE(startLiveSessionAsAUser(visibleWindows(title).value(0)));
    ASSERT_TRUE(waitUntil([] { return visibleWindows(app::OverlayPanel::title).size() == 1; }, 15000))
        << program.standardError().toStdString();
    EXPECT_TRUE(waitUntil([] { return visibleWindows(title).isEmpty(); })) << "the main window hides";

    ::kill(pid_t(program.process().processId()), SIGTERM);
    EXPECT_EQ(program.exitCode(10000), 0) << program.standardError().toStdString();

    auto database = core::Database::open(folders.path(QStringLiteral("data/TalkZaffo/talkzaffo.sqlite")));
    ASSERT_TRUE(database);
    const auto sessions = (*database)->sessions();
    ASSERT_TRUE(sessions);
    ASSERT_EQ(sessions->size(), 1u);
    const auto& session = sessions->front();
    EXPECT_EQ(session.kind, core::SessionKind::interview);
    EXPECT_EQ(session.status, core::SessionStatus::ended);
    ASSERT_TRUE(session.startedAt && session.endedAt);
    EXPECT_GE(*session.endedAt, *session.startedAt);
}

TEST_F(ProgramTest, leavesTheTaskbarOutUnlessThePreferenceAsksForIt) {
    for (const bool taskbar : {false, true}) {
        ProgramFolders own;
        if (taskbar) {
            QDir().mkpath(own.path(QStringLiteral("config/TalkZaffo")));
            QFile preferences(own.path(QStringLiteral("config/TalkZaffo/preferences.json")));
            ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
            preferences.write(R"({"general.showDockIcon": true})");
        }
        LaunchedProgram program(own);
        ASSERT_TRUE(mainWindowShown()) << program.standardError().toStdString();
        const auto window = visibleWindows(title).value(0);
        auto skipped = [&window] {
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"),
                        {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
            xprop.waitForFinished();
            return xprop.readAllStandardOutput().contains("_NET_WM_STATE_SKIP_TASKBAR");
        };
        if (taskbar)
            EXPECT_FALSE(skipped());
        else
            EXPECT_TRUE(waitUntil(skipped));
        ::kill(pid_t(program.process().processId()), SIGTERM);
        EXPECT_EQ(program.exitCode(10000), 0);
        ASSERT_TRUE(waitUntil([] { return visibleWindows(title).isEmpty(); }));
    }
}

// The window's EWMH states, as the window manager keeps them.
QByteArray windowStates(const QString& window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
    xprop.waitForFinished();
    return xprop.readAllStandardOutput();
}

TEST_F(ProgramTest, withNoTaskbarEntryNorTrayItemAMinimisedOrClosedWindowKeepsAWayBack) {
    LaunchedProgram program(folders);
    ASSERT_TRUE(mainWindowShown()) << program.standardError().toStdString();
    const auto window = visibleWindows(title).value(0);
    auto skipped = [&window] { return windowStates(window).contains("_NET_WM_STATE_SKIP_TASKBAR"); };
    auto minimised = [&window] { return windowStates(window).contains("_NET_WM_STATE_HIDDEN"); };
    ASSERT_TRUE(waitUntil(skipped));

    for (const auto* keys : {"ctrl+m", "ctrl+w"}) {
        ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}));
        ASSERT_TRUE(waitUntil([&] { return !minimised() && skipped(); })) << keys;
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QString::fromLatin1(keys)}));
        EXPECT_TRUE(waitUntil([&] { return minimised() && !skipped(); }))
            << keys << ": minimised into its taskbar entry, " << windowStates(window).toStdString();
    }
    EXPECT_EQ(program.process().state(), QProcess::Running);

    ::kill(pid_t(program.process().processId()), SIGTERM);
    EXPECT_EQ(program.exitCode(10000), 0) << program.standardError().toStdString();
}

TEST_F(ProgramTest, theFirstLaunchThatAdoptsFormerPreferencesFollowsThem) {
    QDir().mkpath(folders.path(QStringLiteral("config/Velmo")));
    QFile former(folders.path(QStringLiteral("config/Velmo/preferences.json")));
    ASSERT_TRUE(former.open(QIODevice::WriteOnly));
    former.write(R"({"general.showDockIcon": true})");
    former.close();

    LaunchedProgram program(folders);
    ASSERT_TRUE(mainWindowShown()) << program.standardError().toStdString();
    const auto window = visibleWindows(title).value(0);
    // The program asks for its taskbar state as it maps the window; a request of ours that the
    // window manager has answered comes after it.
    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}));
    EXPECT_FALSE(windowStates(window).contains("_NET_WM_STATE_SKIP_TASKBAR"))
        << "the former preference gives the window its taskbar entry";
    ::kill(pid_t(program.process().processId()), SIGTERM);
    EXPECT_EQ(program.exitCode(10000), 0) << program.standardError().toStdString();
}

TEST_F(ProgramTest, anUnopenableDatabaseIsToldInTheAlertAndEndsTheProgram) {
    folders.breakDataFolder();
    LaunchedProgram program(folders);
    ASSERT_TRUE(waitUntil([] { return visibleWindows(title).size() == 1; }, 15000))
        << program.standardError().toStdString();
    EXPECT_FALSE(program.process().waitForFinished(300)) << "the alert waits for the user";
    const auto alert = visibleWindows(title).value(0);
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), alert}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    EXPECT_EQ(program.exitCode(10000), 1);
}

TEST_F(ProgramTest, answersHelpAndRefusesUnknownFlags) {
    {
        LaunchedProgram help(folders, {QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode(10000), 0);
        const QStringList lines = help.standardOutput().trimmed().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.value(0), app::LaunchOptions::usage);
        // Every option on a line of its own.
        for (const auto& option :
             {"--selftest ", "--audio ", "--snapshots DIR ", "--ui-test PATH ", "--version ", "--help "}) {
            const auto count = std::count_if(lines.begin(), lines.end(), [&](const QString& line) {
                return line.trimmed().startsWith(QString::fromUtf8(option)) ||
                       line.trimmed().startsWith(QStringLiteral("-h, ") + QString::fromUtf8(option));
            });
            EXPECT_EQ(count, 1) << option;
        }
    }
    {
        LaunchedProgram version(folders, {QStringLiteral("--version")});
        EXPECT_EQ(version.exitCode(10000), 0);
        const QString line = version.standardOutput().trimmed();
        EXPECT_TRUE(line.startsWith(QStringLiteral("talkzaffo "))) << line.toStdString();
        EXPECT_EQ(line, app::LaunchOptions::versionLine());
        EXPECT_FALSE(line.contains(u'\n'));
    }
    for (const auto& flag : {QStringLiteral("--bogus"), QStringLiteral("-x"), QStringLiteral("stray")}) {
        LaunchedProgram unknown(folders, {flag});
        EXPECT_EQ(unknown.exitCode(10000), 2) << flag.toStdString();
        const auto lines = unknown.standardError().trimmed().split(QLatin1Char('\n'));
        EXPECT_EQ(lines, QStringList({QStringLiteral("talkzaffo: unknown option ") + flag,
                                      app::LaunchOptions::usage}));
    }
    EXPECT_TRUE(visibleWindows(title).isEmpty());
}

TEST_F(ProgramTest, withoutAnXDisplayItSaysSoInOneLineAndNamesTheSelfTest) {
    auto environment = folders.environment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    LaunchedProgram program(folders, {}, environment);
    EXPECT_EQ(program.exitCode(10000), 1);
    const auto error = program.standardError().trimmed();
    EXPECT_FALSE(error.contains(QLatin1Char('\n'))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("no X display"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("--selftest"))) << error.toStdString();
}

} // namespace
} // namespace velmo::test
