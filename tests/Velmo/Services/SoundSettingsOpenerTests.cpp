/*
 * Checks which sound settings program SoundSettingsOpener starts when it searches a given list of
 * directories. Each test uses a temporary directory, filled with small shell scripts that stand
 * for the installed programs. A started script records its own name and arguments in a file, which
 * the test polls for and compares.
 */
#include "Services/SoundSettingsOpener.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using velmo::app::SoundSettingsOpener;
using velmo::test::waitUntil;

namespace {

// A program in `dir` that writes its name and arguments to `<dir>/started`.
void installProgram(const QTemporaryDir& dir, const QString& name) {
    QFile script(dir.filePath(name));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The line is written under a temporary name and then renamed, so a polling test sees either
    // no file or the complete one.
    script.write("#!/bin/sh\necho \"$(basename \"$0\") $*\" > \"$(dirname \"$0\")/started.tmp\"\n"
                 "mv \"$(dirname \"$0\")/started.tmp\" \"$(dirname \"$0\")/started\"\n");
    // Closed before it is run: this flushes the text, and Linux refuses to execute a file that is
    // still open for writing.
    script.close();
    ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
}

// Empty while nothing has been recorded. Trimming drops the newline and the space that echo leaves
// after a name without arguments.
QString started(const QTemporaryDir& dir) {
    QFile file(dir.filePath(QStringLiteral("started")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

TEST(SoundSettingsOpener, StartsTheFirstInstalledProgramWithItsArguments) {
    struct Case {
        QStringList installed;
        QString expected;
    };
    const std::vector<Case> cases{
        {{QStringLiteral("gnome-control-center")}, QStringLiteral("gnome-control-center sound")},
        {{QStringLiteral("cinnamon-settings"), QStringLiteral("pavucontrol")}, QStringLiteral("pavucontrol")},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        for (const QString& program : c.installed) {
            installProgram(dir, program);
        }
        // An empty result means no problem. The program runs on its own, so its record may appear
        // only after open() has returned.
        EXPECT_FALSE(SoundSettingsOpener({dir.path()}).open());
        EXPECT_TRUE(waitUntil([&] { return !started(dir).isEmpty(); }));
        EXPECT_EQ(started(dir), c.expected);
    }
}

TEST(SoundSettingsOpener, WithNoneInstalledItSaysWhatToInstall) {
    QTemporaryDir dir;
    const auto problem = SoundSettingsOpener({dir.path()}).open();
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem, SoundSettingsOpener::nothingInstalledMessage());
    EXPECT_TRUE(problem->contains(QStringLiteral("pavucontrol")));
}

} // namespace
