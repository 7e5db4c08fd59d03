#include "Settings/AppConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using velmo::core::AppConfig;
using velmo::core::EngineChoice;

namespace {

const QString serviceRoleToken =
    QStringLiteral("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJyb2xlIjoic2VydmljZV9yb2xlIn0.c2ln");
const QString anonToken = QStringLiteral("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJyb2xlIjoiYW5vbiJ9.c2ln");

TEST(AppConfig, EmptyOrCommentOnlyFilesGiveTheDefaults) {
    for (const QString& text : {QString(), QStringLiteral("# note\n\n \t \n  # KEY=value\r\n")}) {
        const auto parsed = AppConfig::parse(text);
        EXPECT_EQ(parsed.config, AppConfig());
        EXPECT_TRUE(parsed.problems.isEmpty());
    }
    const AppConfig defaults;
    EXPECT_EQ(defaults.engine, EngineChoice::cloud);
    EXPECT_TRUE(defaults.cloud.projectURL.isEmpty());
    EXPECT_TRUE(defaults.refineTranscript);
    EXPECT_TRUE(defaults.sendScreenshotImage);
    EXPECT_EQ(defaults.serverBaseURL, QStringLiteral("http://localhost:11434/v1"));
    EXPECT_EQ(defaults.serverContextTokens, 8192);
    EXPECT_FALSE(defaults.serverAcceptsImages);
}

TEST(AppConfig, ValuesAreUnquotedAndNotesCut) {
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("SERVER_MODEL=\"  a # b  \""), QStringLiteral("  a # b  ")},
        {QStringLiteral("SERVER_MODEL='single'"), QStringLiteral("single")},
        {QStringLiteral("SERVER_MODEL=\"quoted\" # note"), QStringLiteral("\"quoted\"")},
        {QStringLiteral("SERVER_MODEL=  plain  # note"), QStringLiteral("plain")},
        {QStringLiteral("SERVER_MODEL=tag#kept"), QStringLiteral("tag#kept")},
        {QStringLiteral("SERVER_MODEL=tag#kept # note # more"), QStringLiteral("tag#kept")},
        {QStringLiteral("SERVER_MODEL=\""), QStringLiteral("\"")},
        {QStringLiteral("SERVER_MODEL=\"mismatched'"), QStringLiteral("\"mismatched'")},
        {QStringLiteral("SERVER_MODEL=a=b=c"), QStringLiteral("a=b=c")},
        {QStringLiteral("SERVER_MODEL="), QString()},
        {QStringLiteral("\t export   server_model \t= x\t"), QStringLiteral("x")},
        {QStringLiteral("Server_Model=mixed"), QStringLiteral("mixed")},
    };
    for (const auto& [line, model] : cases) {
        const auto parsed = AppConfig::parse(QStringLiteral("SERVER_MODEL=earlier\n") + line);
        EXPECT_TRUE(parsed.problems.isEmpty()) << line.toStdString();
        EXPECT_EQ(parsed.config.serverModel, model) << line.toStdString();
    }
}

TEST(AppConfig, EachProblemIsReportedAndLeavesTheFieldAsItWas) {
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("no equals sign"), QStringLiteral("expected KEY=value")},
        {QStringLiteral("export "), QStringLiteral("expected KEY=value")},
        {QStringLiteral("EXPORT SERVER_MODEL=x"), QStringLiteral("unknown setting EXPORT SERVER_MODEL")},
        {QStringLiteral("colour=blue"), QStringLiteral("unknown setting COLOUR")},
        {QStringLiteral("ANSWER_ENGINE=gpt"),
         QStringLiteral("ANSWER_ENGINE must be cloud, on-device or server, not \"gpt\"")},
        {QStringLiteral("CLOUD_URL=http://abc.supabase.co"),
         QStringLiteral(
             "CLOUD_URL must be the server's https address, like https://your-project.supabase.co")},
        {QStringLiteral("CLOUD_URL=https://"),
         QStringLiteral(
             "CLOUD_URL must be the server's https address, like https://your-project.supabase.co")},
        {QStringLiteral("CLOUD_URL=HTTPS://abc.supabase.co"),
         QStringLiteral(
             "CLOUD_URL must be the server's https address, like https://your-project.supabase.co")},
        {QStringLiteral("SERVER_URL="), QStringLiteral("SERVER_URL is empty; the default is used")},
        {QStringLiteral("server_url=\"\""), QStringLiteral("SERVER_URL is empty; the default is used")},
        {QStringLiteral("SERVER_CONTEXT_TOKENS=1023"),
         QStringLiteral("SERVER_CONTEXT_TOKENS must be a number of at least 1024")},
        {QStringLiteral("SERVER_CONTEXT_TOKENS=4096k"),
         QStringLiteral("SERVER_CONTEXT_TOKENS must be a number of at least 1024")},
        {QStringLiteral("SERVER_CONTEXT_TOKENS=99999999999999999999"),
         QStringLiteral("SERVER_CONTEXT_TOKENS must be a number of at least 1024")},
        {QStringLiteral("SERVER_CONTEXT_TOKENS= "),
         QStringLiteral("SERVER_CONTEXT_TOKENS must be a number of at least 1024")},
        {QStringLiteral("SERVER_READS_IMAGES=maybe"),
         QStringLiteral("SERVER_READS_IMAGES must be on or off, not \"maybe\"")},
        {QStringLiteral("TRANSCRIPT_CORRECTION=Sure"),
         QStringLiteral("TRANSCRIPT_CORRECTION must be on or off, not \"Sure\"")},
        {QStringLiteral("voice=alloy"),
         QStringLiteral("VOICE is set on the server now (server/ai.env); this line is ignored.")},
        {QStringLiteral("ANSWER_MODEL=x"),
         QStringLiteral("ANSWER_MODEL is set on the server now (server/ai.env); this line is ignored.")},
        {QStringLiteral("OPENROUTER_API_KEY=abc"),
         QStringLiteral(
             "OPENROUTER_API_KEY looks like a key or password. Keys do not belong in this file (it "
             "ships inside the app); it was ignored.")},
    };
    const QString earlier = QStringLiteral("ANSWER_ENGINE=server\nCLOUD_URL=https://abc.supabase.co\n"
                                           "SERVER_URL=http://10.0.0.2:8080/v1\nSERVER_CONTEXT_TOKENS=4096\n"
                                           "SERVER_READS_IMAGES=on\nTRANSCRIPT_CORRECTION=off\n");
    const AppConfig before = AppConfig::parse(earlier).config;
    for (const auto& [line, problem] : cases) {
        const auto parsed = AppConfig::parse(earlier + line);
        EXPECT_EQ(parsed.problems, QStringList{QStringLiteral("line 7: ") + problem}) << line.toStdString();
        EXPECT_EQ(parsed.config, before) << line.toStdString();
    }
}

TEST(AppConfig, AcceptedValuesOfEachKey) {
    const auto parsed = AppConfig::parse(QStringLiteral("ANSWER_ENGINE=server\n"
                                                        "CLOUD_URL=  https://abc.supabase.co//  \n"
                                                        "CLOUD_PUBLISHABLE_KEY=sb_publishable_123\n"
                                                        "TRANSCRIPT_CORRECTION=No\n"
                                                        "SEND_SCREENSHOT_IMAGE=0\n"
                                                        "SERVER_URL=not checked at all\n"
                                                        "SERVER_MODEL=qwen3:8b\n"
                                                        "SERVER_CONTEXT_TOKENS=+1024\n"
                                                        "SERVER_READS_IMAGES=YES\n"));
    EXPECT_TRUE(parsed.problems.isEmpty()) << parsed.problems.join(u'|').toStdString();
    const AppConfig& config = parsed.config;
    EXPECT_EQ(config.engine, EngineChoice::server);
    EXPECT_EQ(config.cloud.projectURL, QStringLiteral("https://abc.supabase.co"));
    EXPECT_EQ(config.cloud.publishableKey, QStringLiteral("sb_publishable_123"));
    EXPECT_FALSE(config.refineTranscript);
    EXPECT_FALSE(config.sendScreenshotImage);
    EXPECT_EQ(config.serverBaseURL, QStringLiteral("not checked at all"));
    EXPECT_EQ(config.serverModel, QStringLiteral("qwen3:8b"));
    EXPECT_EQ(config.serverContextTokens, 1024);
    EXPECT_TRUE(config.serverAcceptsImages);

    EXPECT_EQ(AppConfig::parse(QStringLiteral("SERVER_CONTEXT_TOKENS=9223372036854775807"))
                  .config.serverContextTokens,
              std::numeric_limits<qint64>::max());
    EXPECT_EQ(
        AppConfig::parse(QStringLiteral("CLOUD_PUBLISHABLE_KEY=a\nCLOUD_PUBLISHABLE_KEY=")).config.cloud,
        AppConfig().cloud);
}

TEST(AppConfig, EngineWordsAreCaseInsensitive) {
    const std::vector<std::pair<QString, EngineChoice>> cases = {
        {QStringLiteral("cloud"), EngineChoice::cloud},
        {QStringLiteral("TalkZaffo"), EngineChoice::cloud},
        {QStringLiteral("OpenRouter"), EngineChoice::cloud},
        {QStringLiteral("On-Device"), EngineChoice::onDevice},
        {QStringLiteral("ondevice"), EngineChoice::onDevice},
        {QStringLiteral("APPLE"), EngineChoice::onDevice},
        {QStringLiteral("Server"), EngineChoice::server},
    };
    for (const auto& [word, engine] : cases) {
        const auto parsed = AppConfig::parse(QStringLiteral("ANSWER_ENGINE=server\nANSWER_ENGINE=") + word);
        EXPECT_TRUE(parsed.problems.isEmpty()) << word.toStdString();
        EXPECT_EQ(parsed.config.engine, engine) << word.toStdString();
    }
}

TEST(AppConfig, LinesAreNumberedWithCrLfAsOneLineEnd) {
    const QString text =
        QStringLiteral("SERVER_MODEL=a\r\nfirst\r\n\rsecond\u2028third\u0085fourth\nSERVER_MODEL=b");
    const auto parsed = AppConfig::parse(text);
    EXPECT_EQ(parsed.problems, (QStringList{"line 2: expected KEY=value", "line 4: expected KEY=value",
                                            "line 5: expected KEY=value", "line 6: expected KEY=value"}));
    EXPECT_EQ(parsed.config.serverModel, QStringLiteral("b"));
}

TEST(AppConfig, SecretsAreRecognisedByKeyAndByValue) {
    struct Case {
        QString key;
        QString value;
        bool secret;
    };
    const std::vector<Case> cases = {
        {"CLOUD_PUBLISHABLE_KEY", "sb_publishable_abc", false},
        {"CLOUD_PUBLISHABLE_KEY", "sb_secret_abc", true},
        {"CLOUD_PUBLISHABLE_KEY", serviceRoleToken, true},
        {"CLOUD_PUBLISHABLE_KEY", anonToken, false},
        {"CLOUD_PUBLISHABLE_KEY", "sk-abc", false},
        {"SERVER_MODEL", "SB_SECRET_abc", false},
        {"SERVER_MODEL", "sb_secret_abc", true},
        {"SERVER_MODEL", serviceRoleToken, true},
        {"SERVER_MODEL", anonToken, false},
        {"SERVER_MODEL", "sk-proj-1", true},
        {"SERVER_MODEL", "SK-1", false},
        {"SERVER_MODEL", "Bearer abc", true},
        {"SERVER_MODEL", "bearer abc", false},
        {"SERVER_MODEL", "Bearer", false},
        {"client_secret", "x", true},
        {"DB_PASSWORD", "", true},
        {"OPENROUTER_API_KEY", "", true},
        {"key", "x", true},
        {"TOKEN", "x", true},
        {"ACCESS_TOKEN", "x", true},
        {"KEYBOARD", "x", false},
        {"TOKENS", "x", false},
        {"SERVER_URL", "http://user:password@localhost:11434/v1", true},
        {"SERVER_URL", "http://token@localhost:11434/v1", true},
        {"server_url", "http://localhost:11434/v1?owner=me@example.com", false},
        {"CLOUD_URL", "https://user:pw@abc.supabase.co", true},
        {"SERVER_MODEL", "http://user:pw@localhost", false},
    };
    for (const auto& [key, value, secret] : cases) {
        EXPECT_EQ(AppConfig::looksSecret(key, value), secret)
            << key.toStdString() << "=" << value.toStdString();
    }
    const auto parsed = AppConfig::parse(QStringLiteral("SERVER_URL=http://me:hunter2@localhost:11434/v1"));
    EXPECT_EQ(parsed.problems,
              QStringList{"line 1: SERVER_URL looks like a key or password. Keys do not belong "
                          "in this file (it ships inside the app); it was ignored."});
    EXPECT_EQ(parsed.config.serverBaseURL, AppConfig().serverBaseURL);
}

TEST(AppConfig, JwtRoleReadsOnlyWellFormedTokens) {
    EXPECT_EQ(AppConfig::jwtRole(serviceRoleToken), QStringLiteral("service_role"));
    EXPECT_EQ(AppConfig::jwtRole(anonToken), QStringLiteral("anon"));
    EXPECT_EQ(AppConfig::jwtRole(QStringLiteral("eyJhbGciOiJIUzI1NiJ9..eyJyb2xlIjoiYW5vbiJ9..c2ln")),
              QStringLiteral("anon"));
    const QStringList noRole = {
        QStringLiteral("abc.eyJyb2xlIjoiYW5vbiJ9.c2ln"),
        QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9"),
        QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.c2ln.more"),
        QStringLiteral("eyJhbGciOiJIUzI1NiJ9.!!!.c2ln"),
        QStringLiteral("eyJhbGciOiJIUzI1NiJ9.bm90IGpzb24.c2ln"),      // not JSON
        QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjo1fQ.c2ln"),   // {"role":5}
        QStringLiteral("eyJhbGciOiJIUzI1NiJ9.WyJyb2xlIl0.c2ln"),      // ["role"]
        QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoi5Yiw.c2ln"), // cut short
    };
    for (const QString& token : noRole) {
        EXPECT_FALSE(AppConfig::jwtRole(token).has_value()) << token.toStdString();
    }
}

class BundledConfig : public testing::Test {
protected:
    void writeConfig(const QByteArray& contents) {
        QFile file(folder.path() + QStringLiteral("/config.env"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    AppConfig readCapturingOutput(const QString& directory, std::string& output) {
        testing::internal::CaptureStdout();
        AppConfig config = AppConfig::bundled(directory);
        output = testing::internal::GetCapturedStdout();
        return config;
    }

    QTemporaryDir folder;
};

TEST_F(BundledConfig, PrintsEachProblemInLineOrder) {
    writeConfig("ANSWER_ENGINE=server\nbad line\nSERVER_MODEL=m\nSECRET=x\n");
    std::string output;
    const AppConfig config = readCapturingOutput(folder.path(), output);
    EXPECT_EQ(output,
              "config.env: line 2: expected KEY=value\n"
              "config.env: line 4: SECRET looks like a key or password. Keys do not belong in this file "
              "(it ships inside the app); it was ignored.\n");
    EXPECT_EQ(config.engine, EngineChoice::server);
    EXPECT_EQ(config.serverModel, QStringLiteral("m"));
}

TEST_F(BundledConfig, MissingOrNonUtf8FilesGiveTheDefaultsSilently) {
    std::string output;
    EXPECT_EQ(readCapturingOutput(folder.path(), output), AppConfig());
    EXPECT_EQ(output, "");

    writeConfig("ANSWER_ENGINE=server\nSERVER_MODEL=caf\xe9\nbad line\n");
    EXPECT_EQ(readCapturingOutput(folder.path(), output), AppConfig());
    EXPECT_EQ(output, "");
}

TEST_F(BundledConfig, TheShippedFileHasNoProblemAndSelectsTheLocalModelServer) {
    for (const QString& directory :
         {QStringLiteral(VELMO_SOURCE_RESOURCES_DIR), QStringLiteral(VELMO_BUILD_RESOURCES_DIR)}) {
        QFile file(directory + QStringLiteral("/config.env"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << directory.toStdString();
        const auto parsed = AppConfig::parse(QString::fromUtf8(file.readAll()));
        EXPECT_EQ(parsed.problems, QStringList()) << directory.toStdString();

        std::string output;
        const AppConfig config = readCapturingOutput(directory, output);
        EXPECT_EQ(output, "");
        EXPECT_EQ(config.engine, EngineChoice::server);
        EXPECT_EQ(config.serverBaseURL, QStringLiteral("http://localhost:11434/v1"));
    }
}

// The installed file and the user's own one, read as the program reads them at start.
class UserConfig : public BundledConfig {
protected:
    UserConfig() {
        writeConfig("ANSWER_ENGINE=server\nSERVER_MODEL=installed\nSERVER_CONTEXT_TOKENS=4096\n");
    }

    void writeUserFile(const QByteArray& contents) {
        QFile file(userFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    AppConfig loadCapturingOutput(std::string& output) {
        testing::internal::CaptureStdout();
        AppConfig config = AppConfig::load(folder.path(), userFile);
        output = testing::internal::GetCapturedStdout();
        return config;
    }

    AppConfig installed() {
        std::string ignored;
        return readCapturingOutput(folder.path(), ignored);
    }

    QTemporaryDir userFolder;
    const QString userFile = userFolder.filePath(QStringLiteral("config.env"));
};

TEST_F(UserConfig, ItsLinesWinOverTheInstalledOnesAndItsProblemsNameIt) {
    writeUserFile("export SERVER_MODEL=mine\nSERVER_URL=http://127.0.0.1:9/v1\nbad line\nAPI_KEY=x\n"
                  "SERVER_CONTEXT_TOKENS=12\n");
    std::string output;
    const AppConfig config = loadCapturingOutput(output);
    const std::string shown = userFile.toStdString();
    EXPECT_EQ(output, shown + ": line 3: expected KEY=value\n" + shown +
                          ": line 4: API_KEY looks like a key or password. Keys do not belong in this file "
                          "(it ships inside the app); it was ignored.\n" +
                          shown + ": line 5: SERVER_CONTEXT_TOKENS must be a number of at least 1024\n");
    EXPECT_EQ(config.engine, EngineChoice::server);
    EXPECT_EQ(config.serverModel, QStringLiteral("mine"));
    EXPECT_EQ(config.serverBaseURL, QStringLiteral("http://127.0.0.1:9/v1"));
    EXPECT_EQ(config.serverContextTokens, 4096);
}

TEST_F(UserConfig, AMissingFileLeavesTheInstalledConfigurationSilently) {
    std::string output;
    EXPECT_EQ(loadCapturingOutput(output), installed());
    EXPECT_EQ(output, "");
}

TEST_F(UserConfig, AnUnusableFileIsOneLineAndTheInstalledConfigurationAlone) {
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string why;
    };
    const Case cases[] = {
        {"not UTF-8", [&] { writeUserFile("SERVER_MODEL=caf\xe9\n"); }, "is not UTF-8 text"},
        {"huge", [&] { writeUserFile("SERVER_MODEL=big\n" + QByteArray(AppConfig::userFileLimit, '#')); },
         "is larger than 64 KiB"},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(userFile)); }, "is a folder, not a file"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(qPrintable(userFile), 0600), 0); }, "is not a regular file"},
    };
    for (const Case& c : cases) {
        c.make();
        std::string output;
        EXPECT_EQ(loadCapturingOutput(output), installed()) << c.name;
        EXPECT_EQ(output,
                  userFile.toStdString() + ": " + c.why + "; only the installed configuration is used.\n")
            << c.name;
        QFile::remove(userFile);
        QDir().rmdir(userFile);
    }
}

TEST_F(UserConfig, AFileThatCannotBeOpenedIsOneLine) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    writeUserFile("SERVER_MODEL=mine\n");
    ASSERT_TRUE(QFile::setPermissions(userFile, QFileDevice::WriteOwner));
    std::string output;
    EXPECT_EQ(loadCapturingOutput(output), installed());
    EXPECT_EQ(output.rfind(userFile.toStdString() + ": could not be read (", 0), 0u) << output;
}

TEST(AppConfig, TheUserFileIsInTheConfigHomeAndShownFromTheHomeFolder) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(AppConfig::userFile(), QStringLiteral("/somewhere/config/talkzaffo/config.env"));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(AppConfig::userFile(), QDir::homePath() + QStringLiteral("/.config/talkzaffo/config.env"));
    qputenv("XDG_CONFIG_HOME", saved);

    EXPECT_EQ(AppConfig::shownPath(QDir::homePath() + QStringLiteral("/.config/talkzaffo/config.env")),
              QStringLiteral("~/.config/talkzaffo/config.env"));
    EXPECT_EQ(AppConfig::shownPath(QStringLiteral("/etc/talkzaffo/config.env")),
              QStringLiteral("/etc/talkzaffo/config.env"));
    // A folder beside the home whose name begins with the home's.
    EXPECT_EQ(AppConfig::shownPath(QDir::homePath() + QStringLiteral("x/config.env")),
              QDir::homePath() + QStringLiteral("x/config.env"));
}

} // namespace
