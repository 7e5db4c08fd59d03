/*
 * Feeds argument lists to LaunchOptions::parse and compares the fields it fills: mode, audio flag,
 * snapshot folder, report path and first unknown argument. The rows also fix which option wins
 * when several are given.
 */
#include "support/QStringPrinter.h"

#include <App/LaunchOptions.h>
#include <gtest/gtest.h>

namespace velmo::test {
namespace {

using app::LaunchOptions;
using Mode = LaunchOptions::Mode;

TEST(LaunchOptionsTest, readsTheModesAsTheCommandLineGivesThem) {
    struct Case {
        QStringList arguments;
        Mode mode;
        bool includeAudio;
        QString snapshots;
        std::optional<QString> report;
    };
    const auto none = std::optional<QString>();
    // A --selftest given after --snapshots wins and drops its folder, and --version given after
    // --selftest wins in turn. A --snapshots or --ui-test without its value leaves the application
    // mode. Of two --snapshots the first folder, "a", is kept.
    const Case cases[] = {
        {{}, Mode::application, false, "", none},
        {{"--selftest"}, Mode::selfTest, false, "", none},
        {{"--selftest", "--audio"}, Mode::selfTest, true, "", none},
        {{"--audio", "--selftest"}, Mode::selfTest, true, "", none},
        {{"--snapshots", "out"}, Mode::snapshots, false, "out", none},
        {{"--snapshots", "out", "--selftest"}, Mode::selfTest, false, "", none},
        {{"--snapshots"}, Mode::application, false, "", none},
        {{"--snapshots", "a", "--snapshots", "b"}, Mode::snapshots, false, "a", none},
        {{"--ui-test", "report.json"}, Mode::application, false, "", QStringLiteral("report.json")},
        {{"--ui-test"}, Mode::application, false, "", none},
        {{"--help"}, Mode::help, false, "", none},
        {{"-h"}, Mode::help, false, "", none},
        {{"--version"}, Mode::version, false, "", none},
        {{"--selftest", "--version"}, Mode::version, false, "", none},
    };
    for (const auto& c : cases) {
        const auto options = LaunchOptions::parse(c.arguments);
        const auto label = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(options.mode, c.mode) << label;
        EXPECT_EQ(options.includeAudio, c.includeAudio) << label;
        // A null QString equals an empty one, so "" also matches a folder that was not set.
        EXPECT_EQ(options.snapshotFolder, c.snapshots) << label;
        EXPECT_EQ(options.uiTestReport, c.report) << label;
    }
}

// An unknown argument outranks the known ones around it: --selftest before --bogus and --help
// after it both end as a usage error.
TEST(LaunchOptionsTest, namesTheFirstArgumentItDoesNotKnow) {
    for (const auto& arguments : {QStringList{"--bogus"}, QStringList{"--selftest", "--bogus", "--nope"},
                                  QStringList{"--bogus", "--help"}}) {
        const auto options = LaunchOptions::parse(arguments);
        EXPECT_EQ(options.mode, Mode::usageError);
        EXPECT_EQ(options.unknownArgument, QStringLiteral("--bogus"));
    }
}

} // namespace
} // namespace velmo::test
