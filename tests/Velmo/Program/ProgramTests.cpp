/*
 * Launches the real program and checks it from outside: its windows on the X server, its output,
 * its exit status, and the files it reads and leaves. Each test builds its folders and environment
 * first, launches, waits for a window or an exit, and acts with keys, clicks or signals. Windows
 * are found by title on one shared display, so a test must see the earlier ones gone before it
 * looks for its own. Where no tool reports a position, the pixel helpers in the middle find it
 * from a picture of the screen.
 */
#include "LaunchedProgram.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"

#include <App/LaunchOptions.h>
#include <Components/Theme.h>
#include <Models/SessionKind.h>
#include <Models/SessionStatus.h>
#include <Overlay/OverlayPanel.h>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <Storage/Database.h>
#include <csignal>
#include <gtest/gtest.h>

namespace velmo::test {
namespace {

// The main window, the start-up alert and the overlay's menu all carry this title, so a match by
// title alone does not tell them apart.
const QString title = QStringLiteral("TalkZaffo");

// The windows of other launches are gone before the next test looks for its own.
class ProgramTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(waitUntil([] { return visibleWindows(title).isEmpty(); }));
    }

    // Waits for exactly one window, so a leftover window of another launch makes it fail instead
    // of being taken for the new one.
    bool mainWindowShown() {
        return waitUntil([] { return visibleWindows(title).size() == 1; }, 15000);
    }

    // The fixture is built anew for each test, and so are these folders. Tests that need a fresh
    // state for each pass of a loop make their own inside it.
    ProgramFolders folders;
};

TEST_F(ProgramTest, aSecondLaunchShowsTheFirstOnesWindowAndLeaves) {
    LaunchedProgram first(folders);
    ASSERT_TRUE(mainWindowShown()) << first.standardError().toStdString();
    const auto window = visibleWindows(title).value(0);
    // Closing the window leaves the program running.
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}));
    // The key goes to whichever window has the focus, hence the synchronous focus change before
    // it.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+w")}));
    ASSERT_TRUE(waitUntil([] { return visibleWindows(title).isEmpty(); }));
    EXPECT_EQ(first.process().state(), QProcess::Running);

    // This launch uses the first one's folders, the runtime folder included. It has to end by
    // itself with status 0 while the first program goes on running.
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
        // The next pass expects exactly one window, so the one of this pass must be gone first.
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
    // The walk through the pages starts from an empty session list, which the new folders provide.
    ASSERT_TRUE(startLiveSessionAsAUser(visibleWindows(title).value(0)));
    ASSERT_TRUE(waitUntil([] { return visibleWindows(app::OverlayPanel::title).size() == 1; }, 15000))
        << program.standardError().toStdString();
    EXPECT_TRUE(waitUntil([] { return visibleWindows(title).isEmpty(); })) << "the main window hides";

    ::kill(pid_t(program.process().processId()), SIGTERM);
    EXPECT_EQ(program.exitCode(10000), 0) << program.standardError().toStdString();

    // The database is opened after the program has ended, so what is read is what the shutdown
    // left on disk. The path lies under the folder passed as XDG_DATA_HOME.
    auto database = core::Database::open(folders.path(QStringLiteral("data/TalkZaffo/talkzaffo.sqlite")));
    ASSERT_TRUE(database);
    const auto sessions = (*database)->sessions();
    ASSERT_TRUE(sessions);
    ASSERT_EQ(sessions->size(), 1u);
    const auto& session = sessions->front();
    EXPECT_EQ(session.kind, core::SessionKind::interview);
    EXPECT_EQ(session.status, core::SessionStatus::ended);
    // Both times are optional and must be present before the next line reads them.
    ASSERT_TRUE(session.startedAt && session.endedAt);
    EXPECT_GE(*session.endedAt, *session.startedAt);
}

// The screen as the user sees it, blended by the compositor.
QImage screenImage() {
    // Window 0 stands for the whole screen, so the picture's coordinates can be used for clicks on
    // the screen.
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// Red must lead the stronger of the other two channels by more than 80: (220, 60, 50) leads by 160
// and passes, while the paler (255, 200, 180) leads by 55 and does not.
bool isRed(QRgb pixel) {
    return qRed(pixel) - std::max(qGreen(pixel), qBlue(pixel)) > 80;
}

// The light grey ink of the toolbar's symbols, not End's label blended into its red.
bool isLightGrey(QRgb pixel) {
    // Light means that the weakest channel is above 150, grey that the channels lie less than 30
    // apart. So (200, 205, 210) passes, and the pink (230, 170, 170), with a spread of 60, does
    // not.
    const int lowest = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    return lowest > 150 && std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) - lowest < 30;
}

bool isDark(QRgb pixel) {
    return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 100;
}

// A point on the symbol of the overlay toolbar's More button, which stands just left of the
// toolbar's End: the rightmost red button on the screen.
std::optional<QPoint> overlayMoreButton() {
    const QImage screen = screenImage();
    std::optional<QPoint> rightmost;
    // Goes column by column from the right edge and stops at the first red pixel. The whole screen
    // is searched, so the result holds as long as nothing red lies farther right than End.
    for (int x = screen.width() - 1; x >= 0 && !rightmost; --x) {
        for (int y = 0; y < screen.height() && !rightmost; ++y) {
            if (isRed(screen.pixel(x, y)))
                rightmost = QPoint(x, y);
        }
    }
    if (!rightmost)
        return std::nullopt;
    // Clear of End's rounded corners, its height, then along its middle over its label to the
    // dark glass left of it.
    const int column = rightmost->x() - 6;
    int top = rightmost->y();
    while (top > 0 && isRed(screen.pixel(column, top - 1)))
        --top;
    int bottom = rightmost->y();
    while (bottom + 1 < screen.height() && isRed(screen.pixel(column, bottom + 1)))
        ++bottom;
    const int middle = (top + bottom) / 2;
    int left = column;
    // The walk ends at a dark pixel and not at the first one that is not red, because the label's
    // light ink interrupts the red along the middle row.
    while (left > 0 && !isDark(screen.pixel(left - 1, middle)))
        --left;
    // Too small a patch is not taken for the button: rows 10 to 29 differ by 19 and are refused,
    // rows 10 to 30 pass. The caller then simply looks again.
    if (bottom - top < 20 || column - left < 24)
        return std::nullopt;
    // Looks at most 60 pixels to the left, nearest first, so the symbol next to End is met before
    // those beyond it. Three rows are read, so a symbol whose ink misses the middle row by one
    // pixel is still found.
    for (int x = left - 1; x > std::max(0, left - 60); --x) {
        for (int y = middle - 1; y <= middle + 1; ++y) {
            if (isLightGrey(screen.pixel(x, y)))
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// Where a shown pop-up window (a menu) titled `title` lies on the screen, if one is shown.
std::optional<QRect> shownPopup(const QString& title) {
    auto info = [](const QStringList& arguments) {
        QProcess xwininfo;
        xwininfo.start(QStringLiteral("xwininfo"), arguments);
        xwininfo.waitForFinished();
        return QString::fromLatin1(xwininfo.readAllStandardOutput());
    };
    // xwininfo lists a named window as its id, the quoted name, a colon and then its class in
    // brackets. Matching the quotes and the bracket as well keeps longer titles that contain this
    // one out.
    const QString named = QLatin1Char('"') + title + QStringLiteral("\": (");
    for (const QString& line : info({QStringLiteral("-root"), QStringLiteral("-children")}).split(u'\n')) {
        if (!line.contains(named))
            continue;
        const QString details = info({QStringLiteral("-id"), line.trimmed().section(u' ', 0, 0)});
        // The main window may have the same title. A menu is told from it by being
        // override-redirect, that is, placed without the window manager, and the viewable state
        // leaves out menus that are not mapped.
        if (!details.contains(QStringLiteral("Map State: IsViewable")) ||
            !details.contains(QStringLiteral("Override Redirect State: yes")))
            continue;
        // Reads the number between the name's colon and the end of its line: "Width: 240" gives
        // 240. The search minds upper and lower case, so "Border width" is not taken for "Width".
        auto value = [&details](const QString& name) {
            const qsizetype at = details.indexOf(name + QLatin1Char(':'));
            return details.mid(at + name.size() + 1).section(u'\n', 0, 0).trimmed().toInt();
        };
        return QRect(value(QStringLiteral("Absolute upper-left X")),
                     value(QStringLiteral("Absolute upper-left Y")), value(QStringLiteral("Width")),
                     value(QStringLiteral("Height")));
    }
    return std::nullopt;
}

// The vertical centre of the text line of a menu shown at `frame` on the screen, counted from its
// last line (0), or none while it shows fewer lines.
std::optional<int> menuLineFromTheBottom(const QRect& frame, int index) {
    const QImage menu = screenImage().copy(frame);
    // The most frequent colour is taken as the menu's background, so the search for text works in
    // a light and in a dark scheme alike.
    QHash<QRgb, int> counts;
    for (int y = 0; y < menu.height(); ++y) {
        for (int x = 0; x < menu.width(); ++x)
            ++counts[menu.pixel(x, y)];
    }
    QRgb background = 0;
    // While `background` is not among the counted colours its count reads as 0, so the first entry
    // visited replaces it.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(background))
            background = it.key();
    }
    // A row has ink when one pixel differs from the background by more than 90, summed over the
    // channels. On (40, 40, 40), text of (200, 200, 200) differs by 480 and counts; a faint line
    // of (60, 60, 60) differs by 60 and does not. Three pixels at each side are left out, so that
    // the menu's border is not read as ink.
    auto inked = [&](int y) {
        for (int x = 3; x < menu.width() - 3; ++x) {
            const QRgb pixel = menu.pixel(x, y);
            if (std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
                    std::abs(qBlue(pixel) - qBlue(background)) >
                90)
                return true;
        }
        return false;
    };
    int seen = -1;
    // A text line is entered at its lowest row, which has ink while the row below has none.
    // Starting four rows above the image's height keeps that row below inside the image. If the
    // last two lines cover rows 90 to 100 and 60 to 70, index 0 gives 95 and index 1 gives 65.
    for (int y = menu.height() - 4; y >= 3; --y) {
        if (!inked(y) || inked(y + 1))
            continue;
        int top = y;
        while (top > 3 && inked(top - 1))
            --top;
        if (++seen == index)
            return (top + y) / 2;
        // Goes on above this line, so that its own rows are not counted again.
        y = top;
    }
    return std::nullopt;
}

// The entry is chosen with a click, or with the keys while the pointer stays on the More button,
// one of the overlay's pieces; End is clicked as soon as it shows.
TEST_F(ProgramTest, theFirstClickInTheWindowOpenedFromTheOverlaysMoreMenuActs) {
    for (const bool withKeys : {false, true}) {
        SCOPED_TRACE(withKeys ? "entry chosen with the keys" : "entry clicked");
        // Each pass needs folders of its own: the session stored by the first would otherwise fill
        // the list that the second expects to be empty.
        ProgramFolders own;
        auto environment = own.environment();
        environment.insert(QStringLiteral("PULSE_SERVER"),
                           QStringLiteral("unix:") + own.path(QStringLiteral("runtime/no-sound-server")));
        LaunchedProgram program(own, {}, environment);
        ASSERT_TRUE(mainWindowShown()) << program.standardError().toStdString();
        ASSERT_TRUE(startLiveSessionAsAUser(visibleWindows(title).value(0)));
        ASSERT_TRUE(waitUntil([] { return visibleWindows(app::OverlayPanel::title).size() == 1; }, 15000))
            << program.standardError().toStdString();
        // The main window must be hidden by now, or its later appearance would prove nothing about
        // the menu entry.
        ASSERT_TRUE(waitUntil([] { return visibleWindows(title).isEmpty(); })) << "the main window hides";

        // Found once the overlay has laid out its pieces and stands still: at the same place on
        // three looks in a row.
        std::optional<QPoint> more;
        std::optional<QPoint> lastSeen;
        int looks = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto found = overlayMoreButton();
                // The first sight of a point sets the count to 0, the second makes it 1 and the
                // third 2, which accepts it. A shifted point or a look that finds nothing starts
                // again from 0.
                looks = found && found == lastSeen ? looks + 1 : 0;
                lastSeen = found;
                if (looks == 2)
                    more = found;
                return more.has_value();
            },
            15000));
        ASSERT_TRUE(clickAtScreenPoint(*more));
        // "Open TalkZaffo window" is the menu's fourth line from the bottom, above "Hide from screen
        // sharing" (disabled, so the keys pass it), "Zoom" and "Global shortcuts".
        std::optional<QRect> menu;
        std::optional<int> entry;
        // Index 3 is the fourth line from the bottom. While the menu is missing, or its picture
        // shows fewer lines, there is no entry and the wait goes on.
        ASSERT_TRUE(waitUntil([&] {
            menu = shownPopup(title);
            entry = menu ? menuLineFromTheBottom(*menu, 3) : std::nullopt;
            return entry.has_value();
        }));
        // From the bottom, the first Up reaches "Global shortcuts", the second "Zoom", and the
        // third passes the disabled line and lands on the wanted entry. For the click, the line's
        // row is counted inside the menu, so the menu's corner is added to it.
        if (withKeys)
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Up"),
                                 QStringLiteral("Up"), QStringLiteral("Return")}));
        else
            ASSERT_TRUE(clickAtScreenPoint(menu->topLeft() + QPoint(menu->width() / 3, *entry)));

        QString window;
        ASSERT_TRUE(waitUntil([&] {
            const auto shown = visibleWindows(title);
            const auto frame = shown.size() == 1 ? windowGeometry(shown.front()) : std::nullopt;
            // The menu has the same title and may still be showing, so a single match is not
            // enough: a width of at least 900 tells the main window from it.
            window = frame && frame->width() >= 900 ? shown.front() : QString();
            return !window.isEmpty();
        })) << "the main window shows";
        // The live card's End, at the foot of the sidebar, once it stands still.
        std::optional<QRect> end;
        std::optional<QRect> seen;
        ASSERT_TRUE(waitUntil([&] {
            // The last two arguments limit the search to the left quarter of the window, the part
            // that lowestFilledButton leaves out. As there, two equal looks in a row are needed
            // before the click.
            const auto lowest = lowestFilledButtonIn(window, {app::Theme::danger()}, 20, 0, 0.25);
            if (lowest && lowest == seen)
                end = lowest;
            seen = lowest;
            return end.has_value();
        }));
        // This is the one click the test is about; repeating it on failure would hide a first
        // click that was swallowed.
        ASSERT_TRUE(clickAt(window, end->center()));
        EXPECT_TRUE(waitUntil([] { return visibleWindows(app::OverlayPanel::title).isEmpty(); }))
            << "one click on End ends the session";

        ::kill(pid_t(program.process().processId()), SIGTERM);
        EXPECT_EQ(program.exitCode(10000), 0) << program.standardError().toStdString();
        ASSERT_TRUE(waitUntil([] { return visibleWindows(title).isEmpty(); }));
    }
}

TEST_F(ProgramTest, leavesTheTaskbarOutUnlessThePreferenceAsksForIt) {
    for (const bool taskbar : {false, true}) {
        ProgramFolders own;
        // The first pass has no preferences file and so tests the default. In the second, the file
        // object goes out of scope at the end of this block, which closes it and puts its text on
        // disk before the launch.
        if (taskbar) {
            QDir().mkpath(own.path(QStringLiteral("config/TalkZaffo")));
            QFile preferences(own.path(QStringLiteral("config/TalkZaffo/preferences.json")));
            ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
            preferences.write(R"({"general.showDockIcon": true})");
        }
        LaunchedProgram program(own);
        ASSERT_TRUE(mainWindowShown()) << program.standardError().toStdString();
        const auto window = visibleWindows(title).value(0);
        // The property lists all the states of the window in one line, so it is enough to look for
        // this name in the output. It is read again at each call, which lets the wait below poll
        // it.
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
    // The test starts from the default, a window without a taskbar entry, as the other half of the
    // change checked below.
    ASSERT_TRUE(waitUntil(skipped));

    for (const auto* keys : {"ctrl+m", "ctrl+w"}) {
        ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}));
        // Activating brings the window back from the previous pass and must take its taskbar entry
        // away again. Without this wait the check after the second key could pass on the state
        // that the first one left.
        ASSERT_TRUE(waitUntil([&] { return !minimised() && skipped(); })) << keys;
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QString::fromLatin1(keys)}));
        // Both states are asked for in the same look, since a minimised window without a taskbar
        // entry would leave the user no way back.
        EXPECT_TRUE(waitUntil([&] { return minimised() && !skipped(); }))
            << keys << ": minimised into its taskbar entry, " << windowStates(window).toStdString();
    }
    EXPECT_EQ(program.process().state(), QProcess::Running);

    ::kill(pid_t(program.process().processId()), SIGTERM);
    EXPECT_EQ(program.exitCode(10000), 0) << program.standardError().toStdString();
}

TEST_F(ProgramTest, theFirstLaunchThatAdoptsFormerPreferencesFollowsThem) {
    // The preferences are put in the former folder alone, and nothing is written to the TalkZaffo
    // one, so the setting can reach the program from no other file here.
    QDir().mkpath(folders.path(QStringLiteral("config/Velmo")));
    QFile former(folders.path(QStringLiteral("config/Velmo/preferences.json")));
    ASSERT_TRUE(former.open(QIODevice::WriteOnly));
    former.write(R"({"general.showDockIcon": true})");
    // The file object lives until the end of the test, so it is closed by hand to have its text on
    // disk before the launch.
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
    // This has to come before the launch, which reads the data folder's path into the program's
    // environment.
    folders.breakDataFolder();
    LaunchedProgram program(folders);
    ASSERT_TRUE(waitUntil([] { return visibleWindows(title).size() == 1; }, 15000))
        << program.standardError().toStdString();
    // The timeout is the expected result: for 300 ms the program must stay, with nobody answering
    // the alert.
    EXPECT_FALSE(program.process().waitForFinished(300)) << "the alert waits for the user";
    const auto alert = visibleWindows(title).value(0);
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), alert}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    // Closing the alert ends the program with 1, which sets this failure apart from a normal end
    // with 0 and from the 2 of an unknown option.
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
            // The space at the end of each option makes sure that the whole name matched. A line
            // may also begin with the short form, as in "-h, --help ". A count of 1 refuses both a
            // missing option and one listed twice.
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
    // A long flag, a short one and a bare word are refused alike.
    for (const auto& flag : {QStringLiteral("--bogus"), QStringLiteral("-x"), QStringLiteral("stray")}) {
        LaunchedProgram unknown(folders, {flag});
        EXPECT_EQ(unknown.exitCode(10000), 2) << flag.toStdString();
        const auto lines = unknown.standardError().trimmed().split(QLatin1Char('\n'));
        // The whole error output is compared, so even one extra line, such as a warning from a
        // library, fails the test.
        EXPECT_EQ(lines, QStringList({QStringLiteral("talkzaffo: unknown option ") + flag,
                                      app::LaunchOptions::usage}));
    }
    // None of the launches above may leave a window behind.
    EXPECT_TRUE(visibleWindows(title).isEmpty());
}

TEST_F(ProgramTest, withoutAnXDisplayItSaysSoInOneLineAndNamesTheSelfTest) {
    auto environment = folders.environment();
    environment.remove(QStringLiteral("DISPLAY"));
    // The folders' environment names xcb as the platform; without it and without a display, the
    // program has to find out for itself that there is no X server.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    LaunchedProgram program(folders, {}, environment);
    EXPECT_EQ(program.exitCode(10000), 1);
    const auto error = program.standardError().trimmed();
    // A message from Qt next to the program's own would add a line and fail here.
    EXPECT_FALSE(error.contains(QLatin1Char('\n'))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("no X display"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("--selftest"))) << error.toStdString();
}

} // namespace
} // namespace velmo::test
