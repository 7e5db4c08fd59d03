#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The program's self-test on this machine: the X test server, the private sound server, no
// on-device model. What the speech recogniser heard is printed, not judged: the general model
// hears synthetic speech poorly.
TEST(SelfTestProgramTest, ChecksTheMachineryOfThisMachine) {
    QTemporaryDir temporary;
    QProcess program;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELMO_SELFTEST_PROGRAM),
                  {QStringLiteral("--selftest"), QStringLiteral("--audio")});
    ASSERT_TRUE(program.waitForFinished(90'000)) << "the self-test did not finish";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    const QByteArray output = program.readAllStandardOutput();
    ASSERT_TRUE(output.endsWith("}\n")) << output.toStdString();
    const json report = json::parse(output.toStdString());
    std::printf("%s", output.constData());

    EXPECT_EQ(report["database"], (json{{"ok", true}}));
    EXPECT_EQ(report["hotkeys"]["registered"], 15);
    EXPECT_EQ(report["hotkeys"]["total"], 15);
    EXPECT_EQ(report["textRecognition"]["ok"], true);
    EXPECT_EQ(report["systemAudioTap"]["ok"], true);
    EXPECT_GT(report["systemAudioTap"]["buffersReceived"].get<int>(), 0);
    EXPECT_EQ(report["onDeviceModel"]["ok"], false);
    EXPECT_FALSE(report["onDeviceModel"]["reason"].get<std::string>().empty());
    EXPECT_TRUE(report["speech"].contains("transcript")) << report["speech"].dump();
    EXPECT_TRUE(QDir(temporary.path()).isEmpty()) << "temporary files left behind";
}

} // namespace
