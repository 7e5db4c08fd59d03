/*
 * Runs the program in temporary folders and drives it from outside, as another client of the X
 * server. ProgramFolders builds the environment that LaunchedProgram starts the process with; the
 * free functions then find windows by title, read their pixels to locate buttons by colour, and
 * click through xdotool. startLiveSessionAsAUser joins these steps into one walk through the
 * pages. An empty display name stands for the test's own display throughout.
 */
#include "LaunchedProgram.h"

#include "support/EventLoopWait.h"

#include <Components/ColorScheme.h>
#include <Components/Theme.h>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>

namespace velmo::test {

ProgramFolders::ProgramFolders() {
    for (const auto* name : {"data", "config", "runtime"})
        QDir(root_.path()).mkdir(QString::fromLatin1(name));
    // The XDG base directory specification wants the runtime folder open to its owner alone, mode
    // 0700.
    QFile::setPermissions(path(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    dataHome_ = path(QStringLiteral("data"));
}

// Call this before the program is launched: the data folder's path is read when environment() is
// called, so a running program keeps the old one.
void ProgramFolders::breakDataFolder() {
    dataHome_ = path(QStringLiteral("not-a-folder"));
    QFile file(dataHome_);
    file.open(QIODevice::WriteOnly);
}

// Starts from the test's own environment, so PATH and DISPLAY carry over. HOME is moved too, for
// paths that are built from it instead of the XDG variables. The platform is fixed to xcb because
// the helpers below find and read windows through X.
QProcessEnvironment ProgramFolders::environment() const {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome_);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("HOME"), root_.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // No desktop keyring or session bus of the user's.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}

LaunchedProgram::LaunchedProgram(const ProgramFolders& folders, const QStringList& arguments,
                                 std::optional<QProcessEnvironment> environment) {
    // A given environment replaces the folders' one as a whole, so a caller that wants a small
    // change starts from folders.environment(). The folders must outlive the program, as the
    // temporary directory is removed with them.
    process_.setProcessEnvironment(environment.value_or(folders.environment()));
    process_.setWorkingDirectory(folders.path(QString()));
    process_.start(QStringLiteral(TALKZAFFO_PROGRAM), arguments);
    process_.waitForStarted();
}

// A test that stops early at a failed assertion still leaves no program behind, whose window the
// next test could find.
LaunchedProgram::~LaunchedProgram() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

std::optional<int> LaunchedProgram::exitCode(int timeoutMs) {
    // An end by a signal is not a normal exit and gives none, so a status of 0 after SIGTERM shows
    // that the program handled it. Ask while the process still runs: waitForFinished() returns
    // false for one already known to have finished.
    if (!process_.waitForFinished(timeoutMs) || process_.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return process_.exitCode();
}

namespace {

void runOn(QProcess& process, const QString& display) {
    if (display.isEmpty())
        return;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(environment);
}

// The test's own screen object reaches one display, so a window on another is read with the import
// tool, as a PNG from its output. A failed grab gives a null image, in which the button search
// finds nothing.
QImage windowContents(const QString& window, const QString& display) {
    if (display.isEmpty())
        return QGuiApplication::primaryScreen()->grabWindow(window.toULongLong()).toImage();
    QProcess grab;
    grab.start(QStringLiteral("import"), {QStringLiteral("-display"), display, QStringLiteral("-window"),
                                          window, QStringLiteral("png:-")});
    if (!grab.waitForFinished() || grab.exitCode() != 0)
        return {};
    return QImage::fromData(grab.readAllStandardOutput(), "PNG");
}

// Each channel may be off by 6: a fill with red 200 accepts 194 to 206.
bool isFill(QRgb pixel, const QList<QColor>& fills) {
    for (const QColor& fill : fills) {
        if (std::abs(qRed(pixel) - fill.red()) <= 6 && std::abs(qGreen(pixel) - fill.green()) <= 6 &&
            std::abs(qBlue(pixel) - fill.blue()) <= 6)
            return true;
    }
    return false;
}

} // namespace

// xdotool reads the name as a regular expression, and the anchors make it match the whole title. A
// failed search and a search without matches both give an empty list.
QStringList visibleWindows(const QString& title, const QString& display) {
    QProcess search;
    runOn(search, display);
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QLatin1Char('^') + title + QLatin1Char('$')});
    search.waitForFinished();
    return QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool xdotool(const QStringList& arguments, const QString& display) {
    QProcess tool;
    runOn(tool, display);
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished() && tool.exitCode() == 0;
}

std::optional<QRect> lowestFilledButton(const QString& window, const QList<QColor>& fills, int minimumWidth,
                                        const QString& display) {
    return lowestFilledButtonIn(window, fills, minimumWidth, 0.25, 1, display);
}

std::optional<QRect> lowestFilledButtonIn(const QString& window, const QList<QColor>& fills, int minimumWidth,
                                          double left, double right, const QString& display) {
    const QImage image = windowContents(window, display);
    const int end = int(image.width() * right);
    // Rows are read from the bottom up, so the first run that is wide enough belongs to the lowest
    // button. The column loop goes on to `end` itself, which counts as unfilled without being
    // read, so that a run touching the right edge is closed too.
    for (int y = image.height() - 1; y >= 0; --y) {
        int runStart = -1;
        for (int x = int(image.width() * left); x <= end; ++x) {
            const bool filled = x < end && isFill(image.pixel(x, y), fills);
            if (filled && runStart < 0)
                runStart = x;
            if (filled || runStart < 0)
                continue;
            // With a minimum of 40, a run from 300 to 339 closes at x = 340 and just passes.
            // Narrower ones, such as a row cut short by rounded corners, are dropped and the scan
            // goes on.
            if (x - runStart >= minimumWidth) {
                // Up the fill's left part, clear of the rounded corner and the label.
                const int column = runStart + 4;
                int top = y;
                while (top > 0 && isFill(image.pixel(column, top - 1), fills))
                    --top;
                return QRect(QPoint(runStart, top), QPoint(x - 1, y));
            }
            runStart = -1;
        }
    }
    return std::nullopt;
}

std::optional<QRect> windowGeometry(const QString& window, const QString& display) {
    QProcess tool;
    runOn(tool, display);
    tool.start(QStringLiteral("xdotool"),
               {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    if (!tool.waitForFinished() || tool.exitCode() != 0)
        return std::nullopt;
    QMap<QString, int> values;
    // With --shell the output is lines such as WIDTH=900; lines without a name before the equals
    // sign are skipped. A missing name reads as 0.
    for (const QString& line : QString::fromLatin1(tool.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1).toInt());
    }
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

bool clickAtScreenPoint(QPoint point, const QString& display) {
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                    QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")},
                   display);
}

// Unlike clickAtScreenPoint, the point counts from the window's top left corner, as the rectangles
// of lowestFilledButton do.
bool clickAt(const QString& window, QPoint point, const QString& display) {
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), window,
                    QString::number(point.x()), QString::number(point.y()), QStringLiteral("click"),
                    QStringLiteral("1")},
                   display);
}

testing::AssertionResult startLiveSessionAsAUser(const QString& window, const QString& display) {
    // Each is the lowest accent-filled button of its page; it is clicked once it stands still.
    const QList<QColor> accent{app::Theme::accent().resolved(app::ColorScheme::light),
                               app::Theme::accent().resolved(app::ColorScheme::dark)};
    std::optional<QRect> clicked;
    // A button counts as still when two looks in a row give the same rectangle. It must also
    // differ from the one clicked last, or the old page's button would be clicked again before the
    // next page shows; so two successive buttons may not share one exact rectangle.
    for (int step = 0; step < 4; ++step) {
        std::optional<QRect> seen;
        std::optional<QRect> button;
        const bool found = waitUntil(
            [&] {
                const auto lowest = lowestFilledButton(window, accent, 40, display);
                if (lowest && lowest == seen && lowest != clicked)
                    button = lowest;
                seen = lowest;
                return button.has_value();
            },
            15000);
        if (!found)
            return testing::AssertionFailure() << "no button to click at step " << step;
        if (!clickAt(window, button->center(), display))
            return testing::AssertionFailure() << "the click of step " << step << " failed";
        clicked = button;
    }
    return testing::AssertionSuccess();
}

} // namespace velmo::test
