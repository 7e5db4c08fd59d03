#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <utility>

using nlohmann::json;

namespace {

// The program installed into a folder of its own, so that it reads a build configuration that
// points its engine at the test model server on 127.0.0.1. The model is the user's to set.
QString installProgram(const QTemporaryDir& prefix, const QUrl& server) {
    const QDir root(prefix.path());
    EXPECT_TRUE(root.mkpath(QStringLiteral("bin")) && root.mkpath(QStringLiteral("share/talkzaffo/sounds")));
    const QString program = root.filePath(QStringLiteral("bin/talkzaffo"));
    EXPECT_TRUE(QFile::copy(QStringLiteral(VELMO_PROGRAM), program));
    EXPECT_TRUE(QFile::copy(QStringLiteral(VELMO_RESOURCES_DIR "/sounds/system-audio-check.wav"),
                            root.filePath(QStringLiteral("share/talkzaffo/sounds/system-audio-check.wav"))));
    QFile config(root.filePath(QStringLiteral("share/talkzaffo/config.env")));
    EXPECT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("ANSWER_ENGINE=server\nSERVER_URL=" + server.toEncoded() + "\n");
    return program;
}

// The user's own build configuration, where the README says it goes.
const QString userFile = QStringLiteral(".config/talkzaffo/config.env");

// The program's environment with a home of its own, its runtime folder included.
QProcessEnvironment ownHome(const QTemporaryDir& home) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    for (const auto& [variable, folder] : {std::pair{"XDG_DATA_HOME", ".local/share"},
                                           {"XDG_CONFIG_HOME", ".config"},
                                           {"XDG_CACHE_HOME", ".cache"},
                                           {"XDG_STATE_HOME", ".local/state"}}) {
        const QString path = home.filePath(QString::fromLatin1(folder));
        QDir().mkpath(path);
        environment.insert(QString::fromLatin1(variable), path);
    }
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return environment;
}

// The scripted interface test run with a home of its own; its report, or null when there is none.
json runScriptedTest(const QString& program, const QTemporaryDir& home, const QString& reportFolder) {
    const QDir reports(reportFolder);
    EXPECT_TRUE(reports.mkpath(QStringLiteral(".")));
    const QString report = reports.filePath(QStringLiteral("ui-test-report.json"));
    QFile::remove(report);

    QProcess run;
    run.setProcessEnvironment(ownHome(home));
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(program, {QStringLiteral("--ui-test"), report});
    EXPECT_TRUE(run.waitForStarted());
    EXPECT_TRUE(run.waitForFinished(240'000)) << "the scripted run did not end";
    std::printf("%s", run.readAllStandardOutput().constData());

    QFile file(report);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "no report";
    const QByteArray bytes = file.readAll();
    std::printf("%s\n", bytes.constData());
    json results = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (results.is_object()) {
        results["exitCode"] = run.exitCode();
    }
    return results;
}

// Where the test model server's fixture listens.
QUrl modelServer() {
    QFile file(qEnvironmentVariable("VELMO_MODEL_SERVER_URL_FILE"));
    return file.open(QIODevice::ReadOnly) ? QUrl(QString::fromUtf8(file.readAll().trimmed())) : QUrl();
}

// The whole application driven by its scripted interface test on the X test server and the
// private sound server, against the test model server whose model the user's own configuration
// names, while the user's own TalkZaffo runs beside it. Every check must pass, and those X11
// cannot make are marked so.
TEST(UITestProgramTest, EveryCheckOfTheScriptedRunPasses) {
    const QUrl server = modelServer();
    ASSERT_EQ(server.host(), QStringLiteral("127.0.0.1"));
    QTemporaryDir prefix;
    QTemporaryDir home;
    const QString program = installProgram(prefix, server);
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".config/talkzaffo")));
    QFile config(home.filePath(userFile));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // The model the test server lists.
    config.write("SERVER_MODEL=test-model\n");
    config.close();

    // The scripted run is not a second launch that hands over to a running TalkZaffo.
    QProcess running;
    running.setProcessEnvironment(ownHome(home));
    running.setProcessChannelMode(QProcess::ForwardedChannels);
    running.start(program, {});
    ASSERT_TRUE(running.waitForStarted());
    const QString socket = home.filePath(QStringLiteral("runtime/talkzaffo.socket"));
    for (int turn = 0; !QFile::exists(socket) && turn < 1000 && running.state() == QProcess::Running; ++turn)
        running.waitForFinished(10);
    ASSERT_TRUE(QFile::exists(socket)) << "the running TalkZaffo listens for second launches";

    const QDir reports(QStringLiteral(VELMO_REPORT_DIR));
    const json results = runScriptedTest(program, home, reports.path());
    running.terminate();
    EXPECT_TRUE(running.waitForFinished(10000));
    ASSERT_TRUE(results.is_object());
    EXPECT_EQ(results["failures"], json::array());
    EXPECT_EQ(results["passed"], true);
    EXPECT_EQ(results["exitCode"], 0);
    EXPECT_EQ(results["answer"]["engine"], "test-model");
    const json notApplicable = {
        "mainWindowExcludedFromScreenSharing", "mainWindowPrivacyTogglesBothWays",
        "overlayExcludedFromScreenSharing",    "privacyOffMakesOverlayShareable",
        "privacyOnHidesOverlayAgain",          "privacyOffAgainMakesOverlayShareable",
        "privacyOnAgainHidesOverlay",          "mainWindowHiddenFromSharingAfterSession"};
    EXPECT_EQ(results["notApplicable"], notApplicable);
    for (const auto& name : notApplicable)
        EXPECT_EQ(results[name.get<std::string>()], "not applicable") << name;
    EXPECT_EQ(results["excludedFromScreenSharing"], json({{"mainWindow", false}, {"overlay", false}}));
    for (const char* picture :
         {"ui-test-overlay.png", "ui-test-overlay-bottom-right.png", "ui-test-overlay-practice.png"}) {
        EXPECT_TRUE(QFile::exists(reports.filePath(QString::fromLatin1(picture)))) << picture;
    }
}

} // namespace
