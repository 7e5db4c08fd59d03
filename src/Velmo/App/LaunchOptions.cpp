/*
 * Turns the command line into a LaunchOptions value and supplies the help and version texts.
 * parse() reads from left to right; help, version or an unknown argument ends it at once, and the
 * rest is not read. Self-test and snapshots only leave a mark in the loop and become the mode
 * after it, so their order does not matter.
 */
#include "App/LaunchOptions.h"

#include "Model/BuildVersion.h"

namespace velmo::app {

LaunchOptions LaunchOptions::parse(const QStringList& arguments) {
    LaunchOptions options;
    bool selfTest = false;
    std::optional<QString> snapshots;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const auto& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == u"--selftest") {
            selfTest = true;
        } else if (argument == u"--audio") {
            options.includeAudio = true;
        } else if (argument == u"--snapshots" || argument == u"--ui-test") {
            // Only the last argument lacks a value. Otherwise the next one is taken as it is, even
            // if it looks like a switch: "--snapshots --version" makes "--version" the folder.
            if (!hasValue)
                continue;
            auto& target = argument == u"--snapshots" ? snapshots : options.uiTestReport;
            // The first value wins, but a repeated switch still consumes its own: "--snapshots a
            // --snapshots b" keeps "a" and does not report "b" as unknown.
            if (!target)
                target = arguments[i + 1];
            ++i;
        } else if (argument == u"--help" || argument == u"-h") {
            options.mode = Mode::help;
            return options;
        } else if (argument == u"--version") {
            options.mode = Mode::version;
            return options;
        } else {
            options.mode = Mode::usageError;
            options.unknownArgument = argument;
            return options;
        }
    }
    // The self-test wins when both were given, and snapshotFolder then stays empty.
    if (selfTest) {
        options.mode = Mode::selfTest;
    } else if (snapshots) {
        options.mode = Mode::snapshots;
        options.snapshotFolder = *snapshots;
    }
    return options;
}

QString LaunchOptions::help() {
    return usage + QStringLiteral(
                       "\n\n"
                       "  --selftest        run the self-test without a window, print its report and quit\n"
                       "  --audio           with --selftest, also test the audio devices\n"
                       "  --snapshots DIR   draw the snapshot scenes into DIR as PNG files, then quit\n"
                       "  --ui-test PATH    run the scripted interface test, writing its report to PATH\n"
                       "  --version         print the version and quit\n"
                       "  -h, --help        print this help and quit");
}

QString LaunchOptions::versionLine() {
    return QStringLiteral("talkzaffo ") + buildVersion().value_or(QStringLiteral("development build"));
}

} // namespace velmo::app
