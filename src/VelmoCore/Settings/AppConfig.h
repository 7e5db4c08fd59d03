#pragma once

#include "Models/ServerEndpoints.h"
#include "Settings/EngineChoice.h"
#include "Settings/LocalModelServer.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace velmo::core {

// The values fixed when the application is built, read from the KEY=value file "config.env"
// installed among the application's resources, then from the user's own file of the same form,
// whose lines win. Reading never fails: each problem is one line, the line in question is ignored.
// Keys and values that look like secrets are refused, since the file ships with the application.
struct AppConfig {
    struct Parsed;

    static inline const QString resourceName = QStringLiteral("config");
    static inline const QString resourceExtension = QStringLiteral("env");

    EngineChoice engine = EngineChoice::cloud;
    ServerEndpoints cloud{QString(), QString()};
    bool refineTranscript = true;
    bool sendScreenshotImage = true;
    QString serverBaseURL = LocalModelServer::baseURL;
    QString serverModel;
    qint64 serverContextTokens = LocalModelServer::contextTokens;
    bool serverAcceptsImages = false;

    bool operator==(const AppConfig&) const = default;

    // Keys that configure the cloud service itself and are no longer accepted here.
    static const QSet<QString>& movedToServer();

    // <executable's folder>/../share/talkzaffo: the installed layout, and the build tree's when
    // the executable is built into <build>/bin.
    static QString defaultResourceDirectory();

    // Reads config.env from `resourceDirectory` and prints each problem to standard output as
    // "config.env: " and the problem. A missing file, or one that is not UTF-8, gives the
    // defaults silently.
    static AppConfig bundled(const QString& resourceDirectory);

    // <XDG config home>/talkzaffo/config.env.
    static QString userFile();
    // `path` as the user would type it: the home folder as "~".
    static QString shownPath(const QString& path);
    // bundled(), then `userFile` read over it the same way, its problems prefixed with its shown
    // path. A user file that is missing is skipped silently; one that cannot be used (unreadable,
    // not UTF-8, not a file, larger than userFileLimit) is one line, and the bundled values stay.
    static AppConfig load(const QString& resourceDirectory, const QString& userFile);
    static constexpr qint64 userFileLimit = 64 * 1024;

    // Pure: no output. Lines are applied over `base`, or over the defaults.
    static Parsed parse(QStringView text, const AppConfig& base);
    static Parsed parse(QStringView text);

    static bool looksSecret(const QString& key, const QString& value);
    // The "role" claim of a JSON web token, when the value is one.
    static std::optional<QString> jwtRole(const QString& value);

private:
    std::optional<QString> set(const QString& key, const QString& value);
    static std::optional<QString> setFlag(const QString& value, const QString& key, bool& flag);
    static QString unquote(QStringView text);
};

// What `AppConfig::parse` gives: the configuration and the problems, in line order.
struct AppConfig::Parsed {
    AppConfig config;
    QStringList problems;
};

} // namespace velmo::core
