/*
 * Keeps a domain's preferences as a JSON object in memory and converts between it and QVariant at
 * the edges. Setters change `values_` and call changed(), which starts one delayed flush();
 * flush() turns the whole object into text and hands it to the background writer. readDomainFile()
 * tells a missing file from an unusable one, and an unusable one must be moved aside before the
 * first save, or that save would replace it. synchronize() is flush() followed by a wait for the
 * writer.
 */
#include "Settings/Platform/UserDefaults.h"

#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <cmath>
#include <cstdint>
#include <limits>

namespace velmo::core {

using nlohmann::json;

namespace {

const QString fileName = QStringLiteral("preferences.json");

// Preferences are flat values and small records. Deeper files are refused as unreadable: their
// values would cost stack to convert, and every save would indent each level again.
constexpr int maximumNesting = 8;

// Preferences take a few kilobytes. A larger file is refused as unreadable before it is parsed:
// one of a gigabyte took half a minute and gigabytes of memory to start with.
constexpr qint64 maximumFileSize = 4 * 1024 * 1024;

// `nesting`: the containers around the value, the file's object included.
std::optional<json> toJson(const QVariant& value, int nesting) {
    const bool container = value.typeId() == QMetaType::QStringList ||
                           value.typeId() == QMetaType::QVariantList ||
                           value.typeId() == QMetaType::QVariantMap;
    // A container here would be one level deeper than `nesting`. At nesting 7 a list is the eighth
    // level and is kept; at nesting 8 it would be the ninth and is refused, the same boundary
    // readDomainFile() applies.
    if (container && nesting >= maximumNesting) {
        return std::nullopt;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return json(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
        return json(static_cast<std::int64_t>(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar: {
        const qulonglong number = value.toULongLong();
        // Numbers that fit are stored as signed; only those above 2^63 - 1 stay unsigned.
        if (number <= static_cast<qulonglong>(std::numeric_limits<std::int64_t>::max())) {
            return json(static_cast<std::int64_t>(number));
        }
        return json(static_cast<std::uint64_t>(number));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return json(value.toDouble());
    case QMetaType::QString:
        return json(value.toString().toStdString());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        json array = json::array();
        // toList() also takes a QStringList, giving its texts as variants.
        for (const QVariant& element : value.toList()) {
            auto converted = toJson(element, nesting + 1);
            // One element that cannot be converted refuses the whole container, so a list is never
            // stored with gaps.
            if (!converted) {
                return std::nullopt;
            }
            array.push_back(std::move(*converted));
        }
        return array;
    }
    case QMetaType::QVariantMap: {
        json object = json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            auto converted = toJson(it.value(), nesting + 1);
            if (!converted) {
                return std::nullopt;
            }
            object[it.key().toStdString()] = std::move(*converted);
        }
        return object;
    }
    // An invalid QVariant inside a list or map ends here too and refuses its container.
    default:
        return std::nullopt;
    }
}

QVariant toVariant(const json& value) {
    switch (value.type()) {
    case json::value_t::boolean:
        return QVariant(value.get<bool>());
    case json::value_t::number_integer:
        return QVariant(static_cast<qint64>(value.get<std::int64_t>()));
    // The parser reports non-negative integers as unsigned, so a 5 saved as signed arrives here
    // after a restart. Converting it to qint64 gives callers the same type before and after.
    case json::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            return QVariant(static_cast<qint64>(number));
        }
        return QVariant(static_cast<quint64>(number));
    }
    case json::value_t::number_float:
        return QVariant(value.get<double>());
    case json::value_t::string:
        return QVariant(QString::fromStdString(value.get<std::string>()));
    case json::value_t::array: {
        QVariantList list;
        for (const json& element : value) {
            list.append(toVariant(element));
        }
        return list;
    }
    case json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it) {
            map.insert(QString::fromStdString(it.key()), toVariant(it.value()));
        }
        return map;
    }
    // A JSON null becomes an invalid QVariant, which object() also returns for an absent key.
    default:
        return {};
    }
}

// Nothing when the file is missing; an invalid json when it exists but cannot be used.
std::optional<json> readDomainFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return json(json::value_t::discarded);
    }
    // Read one byte past the limit, so that a file that grew after it was opened is caught too.
    const QByteArray bytes = file.read(maximumFileSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maximumFileSize) {
        return json(json::value_t::discarded);
    }
    bool tooDeep = false;
    // The outermost object starts at depth 0, so the eighth level starts at depth 7 and passes,
    // while a start at depth 8 sets the flag. The flag is needed because returning false only
    // drops values from the result; it does not make the parse fail.
    const json::parser_callback_t limitNesting = [&tooDeep](int depth, json::parse_event_t event, json&) {
        const bool opens =
            event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        tooDeep = tooDeep || (opens && depth >= maximumNesting);
        return !tooDeep;
    };
    // The final false turns exceptions off: a syntax error, or an empty file, gives a discarded
    // value, which is not an object and is refused below.
    json parsed = json::parse(bytes.constBegin(), bytes.constEnd(), limitNesting, false);
    if (tooDeep || !parsed.is_object()) {
        return json(json::value_t::discarded);
    }
    return parsed;
}

} // namespace

// `configHome_` and `domain_` are declared before `writer_`, so they are already set when its path
// is built from them.
UserDefaults::UserDefaults(QString configHome, QString domain, const Clock& clock, Scheduler& scheduler)
    : configHome_(std::move(configHome)), domain_(std::move(domain)), clock_(clock), scheduler_(scheduler),
      writer_(domainFilePath(configHome_, domain_)) {
    load();
    if (auto* application = QCoreApplication::instance()) {
        // With `context_` as the receiver, the connection ends when this object is destroyed, so
        // the captured `this` is not used afterwards.
        QObject::connect(application, &QCoreApplication::aboutToQuit, &context_, [this] { synchronize(); });
    }
}

UserDefaults::~UserDefaults() {
    // Runs before the members are destroyed, while the writer's thread can still take the
    // contents.
    synchronize();
}

QString UserDefaults::defaultConfigHome() {
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) {
        return configured;
    }
    return QDir::homePath() + QStringLiteral("/.config");
}

QString UserDefaults::domainFilePath(const QString& configHome, const QString& domain) {
    return configHome + QLatin1Char('/') + domain + QLatin1Char('/') + fileName;
}

QString UserDefaults::filePath() const {
    return domainFilePath(configHome_, domain_);
}

// A missing file leaves `values_` as the empty object. An unusable one does too, but also sets the
// flag that makes flush() move the file aside first.
void UserDefaults::load() {
    auto contents = readDomainFile(filePath());
    if (!contents) {
        return;
    }
    if (contents->is_discarded()) {
        unreadableFile_ = true;
        qWarning().noquote() << "preferences: cannot read" << filePath()
                             << "- it will be kept under another name when preferences are saved";
        return;
    }
    values_ = std::move(*contents);
}

QVariant UserDefaults::object(const QString& key) const {
    const auto it = values_.find(key.toStdString());
    return it == values_.end() ? QVariant() : toVariant(*it);
}

void UserDefaults::setObject(const QVariant& value, const QString& key) {
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    // Nesting starts at 1 because `values_` itself is the first level.
    auto converted = toJson(value, 1);
    // A refused value leaves the earlier one under this key in place and schedules no write.
    if (!converted) {
        return;
    }
    values_[key.toStdString()] = std::move(*converted);
    changed();
}

void UserDefaults::removeObject(const QString& key) {
    if (values_.erase(key.toStdString()) > 0) {
        changed();
    }
}

bool UserDefaults::boolForKey(const QString& key) const {
    const auto it = values_.find(key.toStdString());
    if (it == values_.end()) {
        return false;
    }
    if (it->is_boolean()) {
        return it->get<bool>();
    }
    if (it->is_number()) {
        // Any non-zero number is true here, 0.5 included, whereas storedBool() accepts only 0 and
        // 1.
        return it->get<double>() != 0;
    }
    return false;
}

void UserDefaults::setBool(bool value, const QString& key) {
    values_[key.toStdString()] = value;
    changed();
}

// An unusable file of another domain counts as missing here; it is neither moved nor reported.
std::optional<json> UserDefaults::persistentDomain(const QString& domain) const {
    auto contents = readDomainFile(domainFilePath(configHome_, domain));
    if (!contents || contents->is_discarded()) {
        return std::nullopt;
    }
    return contents;
}

bool UserDefaults::adoptPreferences(const QString& formerDomain, const QSet<QString>& skipping) {
    const QString marker = QStringLiteral("migration.adoptedFrom.") + formerDomain;
    if (boolForKey(marker)) {
        return false;
    }
    // This also schedules a save, so the marker is kept even when there turns out to be nothing to
    // copy.
    setBool(true, marker);
    const auto former = persistentDomain(formerDomain);
    if (!former) {
        return false;
    }
    bool copied = false;
    for (auto it = former->begin(); it != former->end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        // A key that holds null in this domain counts as having no value and is filled from the
        // former one.
        if (skipping.contains(key) || object(key).isValid()) {
            continue;
        }
        // Copied as JSON without conversion; readDomainFile() has already checked its depth.
        values_[it.key()] = it.value();
        changed();
        copied = true;
    }
    return copied;
}

void UserDefaults::changed() {
    dirty_ = true;
    // A running timer is not restarted, so steady changes cannot put the save off: changes at 0,
    // 0.1 and 0.2 seconds are all handed over at about 0.25.
    if (!pendingWrite_.isPending()) {
        pendingWrite_ = scheduler_.singleShot(writeDelay, [this] { flush(); });
    }
}

void UserDefaults::flush() {
    pendingWrite_.cancel();
    // When the move fails, `dirty_` stays set, so the next change or flush() tries again and the
    // unreadable file is not overwritten.
    if (!dirty_ || (unreadableFile_ && !moveUnreadableFileAside())) {
        return;
    }
    // Cleared on handing over, not on success: from here the writer keeps the contents and repeats
    // failed writes itself.
    dirty_ = false;
    // The replace handler puts a replacement character where a text is not valid UTF-8; the
    // default handler would throw.
    writer_.write(
        QByteArray::fromStdString(values_.dump(2, ' ', false, json::error_handler_t::replace) + "\n"));
}

void UserDefaults::synchronize() {
    flush();
    writer_.waitUntilIdle();
}

bool UserDefaults::moveUnreadableFileAside() {
    const QString path = filePath();
    // The clock's seconds become whole milliseconds, then a UTC stamp: 1.5 gives 1500 and
    // "19700101T000001Z".
    const auto stamp =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(clock_.now() * 1000.0)), Qt::UTC)
            .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString target = path + QStringLiteral(".unreadable-") + stamp;
    // A name already taken gets "-2", then "-3" and so on, so files kept earlier are not replaced.
    for (int attempt = 2; QFileInfo::exists(target); ++attempt) {
        target = path + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(attempt);
    }
    // A failed rename matters only while the file still exists; if it has gone, there is nothing
    // left to keep and saving may go on.
    if (!QFile::rename(path, target) && QFileInfo::exists(path)) {
        qWarning().noquote() << "preferences: cannot move the unreadable" << path << "aside; not saving";
        return false;
    }
    unreadableFile_ = false;
    return true;
}

} // namespace velmo::core
