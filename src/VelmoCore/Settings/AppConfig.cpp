#include "Settings/AppConfig.h"

#include "Settings/Platform/UserDefaults.h"
#include "Text/TextRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace velmo::core {

namespace {

const QString supabaseSecretKeyPrefix = QStringLiteral("sb_secret_");
const QString serviceRole = QStringLiteral("service_role");
const QString openAISecretKeyPrefix = QStringLiteral("sk-");
const QString bearerPrefix = QStringLiteral("Bearer ");

bool isLineEnd(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// CR LF is one line end, so line numbers match what an editor shows.
QList<QStringView> splitLines(QStringView text) {
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineEnd(text[i])) {
            continue;
        }
        lines.append(text.sliced(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    lines.append(text.sliced(start));
    return lines;
}

// "scheme://user:password@host/…": credentials in an address are as secret as a key.
bool hasUserInfo(const QString& address) {
    const qsizetype separator = address.indexOf(QStringLiteral("://"));
    if (separator < 0) {
        return false;
    }
    const QStringView rest = QStringView(address).sliced(separator + 3);
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != u'/' && rest[end] != u'?' && rest[end] != u'#') {
        ++end;
    }
    return rest.first(end).contains(u'@');
}

bool isHttpsAddressWithHost(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.isRelative() && address.startsWith(QStringLiteral("https:")) &&
           !url.host().isEmpty();
}

bool isDecimalInteger(QStringView text) {
    const qsizetype digitsStart = (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) ? 1 : 0;
    if (digitsStart == text.size()) {
        return false;
    }
    for (qsizetype i = digitsStart; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return false;
        }
    }
    return true;
}

void printLine(const QString& text) {
    const QByteArray line = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
}

std::optional<QString> decodedUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

const QSet<QString>& AppConfig::movedToServer() {
    static const QSet<QString> keys{QStringLiteral("ANSWER_MODEL"), QStringLiteral("ANSWER_FALLBACK_MODELS"),
                                    QStringLiteral("TRANSCRIPTION_MODEL"), QStringLiteral("VOICE_MODEL"),
                                    QStringLiteral("VOICE")};
    return keys;
}

QString AppConfig::defaultResourceDirectory() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/talkzaffo");
}

AppConfig AppConfig::bundled(const QString& resourceDirectory) {
    QFile file(resourceDirectory + QLatin1Char('/') + resourceName + QLatin1Char('.') + resourceExtension);
    if (!file.open(QIODevice::ReadOnly)) {
        return AppConfig();
    }
    const QByteArray bytes = file.readAll();
    const auto text = decodedUtf8(bytes);
    if (!text || file.error() != QFileDevice::NoError) {
        return AppConfig();
    }
    Parsed parsed = parse(*text);
    for (const QString& problem : parsed.problems) {
        printLine(QStringLiteral("config.env: ") + problem);
    }
    std::fflush(stdout);
    return parsed.config;
}

QString AppConfig::userFile() {
    return UserDefaults::defaultConfigHome() + QStringLiteral("/talkzaffo/") + resourceName +
           QLatin1Char('.') + resourceExtension;
}

QString AppConfig::shownPath(const QString& path) {
    const QString home = QDir::homePath();
    if (home.isEmpty() || home == u"/" || !path.startsWith(home + QLatin1Char('/'))) {
        return path;
    }
    return QStringLiteral("~") + path.sliced(home.size());
}

AppConfig AppConfig::load(const QString& resourceDirectory, const QString& userFile) {
    const AppConfig installed = bundled(resourceDirectory);
    const QString shown = shownPath(userFile);
    const auto refuse = [&](const QString& why) {
        printLine(shown + QStringLiteral(": ") + why +
                  QStringLiteral("; only the installed configuration is used."));
        std::fflush(stdout);
        return installed;
    };
    const QFileInfo info(userFile);
    if (!info.exists()) {
        return installed;
    }
    if (info.isDir()) {
        return refuse(QStringLiteral("is a folder, not a file"));
    }
    // A pipe or a device could block the start or never end.
    if (!info.isFile()) {
        return refuse(QStringLiteral("is not a regular file"));
    }
    QFile file(userFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return refuse(QStringLiteral("could not be read (") + file.errorString() + QLatin1Char(')'));
    }
    // Read one byte past the limit, so a file that grows while it is read is still refused.
    const QByteArray bytes = file.read(userFileLimit + 1);
    if (file.error() != QFileDevice::NoError) {
        return refuse(QStringLiteral("could not be read (") + file.errorString() + QLatin1Char(')'));
    }
    if (bytes.size() > userFileLimit) {
        return refuse(QStringLiteral("is larger than 64 KiB"));
    }
    const auto text = decodedUtf8(bytes);
    if (!text) {
        return refuse(QStringLiteral("is not UTF-8 text"));
    }
    Parsed parsed = parse(*text, installed);
    for (const QString& problem : parsed.problems) {
        printLine(shown + QStringLiteral(": ") + problem);
    }
    std::fflush(stdout);
    return parsed.config;
}

AppConfig::Parsed AppConfig::parse(QStringView text) {
    return parse(text, AppConfig());
}

AppConfig::Parsed AppConfig::parse(QStringView text, const AppConfig& base) {
    Parsed result{base, {}};
    const QList<QStringView> lines = splitLines(text);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString lineNumber = QString::number(index + 1);
        QString line = text::trimmedHorizontal(lines[index]);
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(QStringLiteral("export "))) {
            line = text::trimmedHorizontal(QStringView(line).sliced(7));
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            result.problems.append(QStringLiteral("line ") + lineNumber +
                                   QStringLiteral(": expected KEY=value"));
            continue;
        }
        const QString key = text::trimmedHorizontal(QStringView(line).first(equals)).toUpper();
        const QString value = unquote(QStringView(line).sliced(equals + 1));
        if (auto problem = result.config.set(key, value)) {
            result.problems.append(QStringLiteral("line ") + lineNumber + QStringLiteral(": ") + *problem);
        }
    }
    return result;
}

QString AppConfig::unquote(QStringView text) {
    QString value = text::trimmedHorizontal(text);
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        return value.sliced(1, value.size() - 2);
    }
    const qsizetype note = value.indexOf(QStringLiteral(" #"));
    if (note >= 0) {
        value = text::trimmedHorizontal(QStringView(value).first(note));
    }
    return value;
}

std::optional<QString> AppConfig::setFlag(const QString& value, const QString& key, bool& flag) {
    const QString word = text::lowercased(value);
    if (word == u"on" || word == u"true" || word == u"yes" || word == u"1") {
        flag = true;
        return std::nullopt;
    }
    if (word == u"off" || word == u"false" || word == u"no" || word == u"0") {
        flag = false;
        return std::nullopt;
    }
    return key + QStringLiteral(" must be on or off, not \"") + value + QLatin1Char('"');
}

std::optional<QString> AppConfig::set(const QString& key, const QString& value) {
    if (looksSecret(key, value)) {
        return key +
               QStringLiteral(" looks like a key or password. Keys do not belong in this file (it ships "
                              "inside the app); it was ignored.");
    }
    if (movedToServer().contains(key)) {
        return key + QStringLiteral(" is set on the server now (server/ai.env); this line is ignored.");
    }
    if (key == u"ANSWER_ENGINE") {
        const QString word = text::lowercased(value);
        if (word == u"cloud" || word == u"talkzaffo" || word == u"openrouter") {
            engine = EngineChoice::cloud;
        } else if (word == u"on-device" || word == u"ondevice" || word == u"apple") {
            engine = EngineChoice::onDevice;
        } else if (word == u"server") {
            engine = EngineChoice::server;
        } else {
            return QStringLiteral("ANSWER_ENGINE must be cloud, on-device or server, not \"") + value +
                   QLatin1Char('"');
        }
        return std::nullopt;
    }
    if (key == u"CLOUD_URL") {
        const ServerEndpoints normalised(value, QString());
        if (!isHttpsAddressWithHost(normalised.projectURL)) {
            return QStringLiteral("CLOUD_URL must be the server's https address, like "
                                  "https://your-project.supabase.co");
        }
        cloud.projectURL = normalised.projectURL;
        return std::nullopt;
    }
    if (key == u"CLOUD_PUBLISHABLE_KEY") {
        cloud.publishableKey = value;
        return std::nullopt;
    }
    if (key == u"TRANSCRIPT_CORRECTION") {
        return setFlag(value, key, refineTranscript);
    }
    if (key == u"SEND_SCREENSHOT_IMAGE") {
        return setFlag(value, key, sendScreenshotImage);
    }
    if (key == u"SERVER_URL") {
        if (value.isEmpty()) {
            return key + QStringLiteral(" is empty; the default is used");
        }
        serverBaseURL = value;
        return std::nullopt;
    }
    if (key == u"SERVER_MODEL") {
        serverModel = value;
        return std::nullopt;
    }
    if (key == u"SERVER_CONTEXT_TOKENS") {
        bool ok = false;
        const qint64 tokens = isDecimalInteger(value) ? value.toLongLong(&ok) : 0;
        if (!ok || tokens < 1024) {
            return QStringLiteral("SERVER_CONTEXT_TOKENS must be a number of at least 1024");
        }
        serverContextTokens = tokens;
        return std::nullopt;
    }
    if (key == u"SERVER_READS_IMAGES") {
        return setFlag(value, key, serverAcceptsImages);
    }
    return QStringLiteral("unknown setting ") + key;
}

bool AppConfig::looksSecret(const QString& key, const QString& value) {
    if (value.startsWith(supabaseSecretKeyPrefix)) {
        return true;
    }
    if (jwtRole(value) == serviceRole) {
        return true;
    }
    const QString upperKey = key.toUpper();
    if ((upperKey == u"CLOUD_URL" || upperKey == u"SERVER_URL") && hasUserInfo(value)) {
        return true;
    }
    if (upperKey.contains(QStringLiteral("PUBLISHABLE"))) {
        return false;
    }
    if (upperKey.contains(QStringLiteral("SECRET")) || upperKey.contains(QStringLiteral("PASSWORD")) ||
        upperKey.contains(QStringLiteral("API_KEY"))) {
        return true;
    }
    if (upperKey == u"KEY" || upperKey == u"TOKEN" || upperKey.endsWith(QStringLiteral("_KEY")) ||
        upperKey.endsWith(QStringLiteral("_TOKEN"))) {
        return true;
    }
    return value.startsWith(openAISecretKeyPrefix) || value.startsWith(bearerPrefix);
}

std::optional<QString> AppConfig::jwtRole(const QString& value) {
    const QStringList pieces = value.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() != 3 || !value.startsWith(QStringLiteral("eyJ"))) {
        return std::nullopt;
    }
    QString payload = pieces[1];
    payload.replace(u'-', u'+').replace(u'_', u'/');
    while (payload.size() % 4 != 0) {
        payload.append(u'=');
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    const QByteArray& bytes = decoded.decoded;
    const auto claims = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!claims.is_object()) {
        return std::nullopt;
    }
    const auto role = claims.find("role");
    if (role == claims.end() || !role->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(role->get<std::string>());
}

} // namespace velmo::core
