#pragma once

#include <QColor>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace velmo::test {

// The talkzaffo program run as a user would, with data, preferences and runtime folders of its own
// so that nothing touches the user's. Several launches may share one set of folders.
class ProgramFolders {
public:
    ProgramFolders();

    QProcessEnvironment environment() const;
    QString path(const QString& name) const { return root_.filePath(name); }
    // The data folder is a file: no database can be made in it.
    void breakDataFolder();

private:
    QTemporaryDir root_;
    QString dataHome_;
};

class LaunchedProgram {
public:
    LaunchedProgram(const ProgramFolders& folders, const QStringList& arguments = {},
                    std::optional<QProcessEnvironment> environment = std::nullopt);
    ~LaunchedProgram();

    QProcess& process() { return process_; }
    // Waits for the program to end; its status, or none when it did not end in time.
    std::optional<int> exitCode(int timeoutMs);
    QString standardOutput() { return QString::fromLocal8Bit(process_.readAllStandardOutput()); }
    QString standardError() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

private:
    QProcess process_;
};

// The tools below work on the display `display` names (":3"); empty, on the test's own.

// The shown top-level windows titled exactly `title`, as X window ids.
QStringList visibleWindows(const QString& title, const QString& display = {});
// Runs xdotool with the arguments; true when it succeeded.
bool xdotool(const QStringList& arguments, const QString& display = {});
// Where the window shows its lowest button filled with one of `fills`, in window coordinates: the
// lowest run of such pixels at least `minimumWidth` wide, right of the window's first quarter (the
// sidebar), and as high as the fill goes above it. Read from the window's contents on the X server.
std::optional<QRect> lowestFilledButton(const QString& window, const QList<QColor>& fills, int minimumWidth,
                                        const QString& display = {});
// The same, in the columns from `left` to `right`, given as fractions of the window's width.
std::optional<QRect> lowestFilledButtonIn(const QString& window, const QList<QColor>& fills, int minimumWidth,
                                          double left, double right, const QString& display = {});
// Where the window lies on the screen, in X pixels.
std::optional<QRect> windowGeometry(const QString& window, const QString& display = {});
// Clicks at `point` of the window, as the pointer would.
bool clickAt(const QString& window, QPoint point, const QString& display = {});
// Clicks at `point` of the screen.
bool clickAtScreenPoint(QPoint point, const QString& display = {});
// As a user would in the main window `window` of a program without sessions: "Create session" on
// the empty list, the editor's "Next" and "Create job interview session", then the connect step's
// "Start session".
testing::AssertionResult startLiveSessionAsAUser(const QString& window, const QString& display = {});

} // namespace velmo::test
