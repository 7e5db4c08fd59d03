#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace velmo::app {

// What the command line asks the process to do.
struct LaunchOptions {
    enum class Mode { application, selfTest, snapshots, help, version, usageError };

    static inline const QString usage = QStringLiteral(
        "Usage: talkzaffo [--selftest [--audio] | --snapshots DIR | --ui-test PATH | --version | --help]");
    // The usage line, then every option on a line of its own.
    static QString help();
    // "talkzaffo" and the build's version.
    static QString versionLine();

    Mode mode = Mode::application;
    // --selftest --audio
    bool includeAudio = false;
    QString snapshotFolder;
    // The scripted interface test's report, in the application mode.
    std::optional<QString> uiTestReport;
    // For usageError: the argument that is not understood.
    QString unknownArgument;

    // `arguments` without the program's path. "--snapshots" and "--ui-test" without a following
    // argument are ignored.
    static LaunchOptions parse(const QStringList& arguments);
    bool operator==(const LaunchOptions&) const = default;
};

} // namespace velmo::app
