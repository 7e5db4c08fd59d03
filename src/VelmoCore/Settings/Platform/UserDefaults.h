#pragma once

#include "Runtime/Timer.h"
#include "Settings/Platform/BackgroundFileWriter.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <nlohmann/json.hpp>
#include <optional>

namespace velmo::core {

class Clock;
class Scheduler;

// One preferences domain: a JSON object in <config home>/<domain>/preferences.json. Values keep
// their type: Booleans, 64-bit integers, doubles and texts (and lists or maps a former domain
// kept). Changes live in memory and are handed together to a background writer (atomic, mode
// 0600) at most `writeDelay` seconds after the first unsaved change, or on flush(); the main
// thread never waits on the disk for them. When the application is about to quit, and on
// destruction, the changes are written and waited for; a write that fails (a full disk) keeps the
// file as it was and is tried again while the values stay in memory. A file that cannot be read
// or parsed, is larger than 4 MiB, or nests deeper than eight levels (its own object included),
// is kept: it is renamed with a timestamp before the first write replaces it.
// Main thread only; the clock and the scheduler must outlive the object.
class UserDefaults {
public:
    static constexpr double writeDelay = 0.25;

    UserDefaults(QString configHome, QString domain, const Clock& clock, Scheduler& scheduler);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // $XDG_CONFIG_HOME when it is set to an absolute path, else ~/.config.
    static QString defaultConfigHome();

    QString filePath() const;

    // The value under `key`, or an invalid QVariant when there is none.
    QVariant object(const QString& key) const;
    // Values of a type a JSON file cannot keep, or nested deeper than the file may be, are not
    // stored.
    void setObject(const QVariant& value, const QString& key);
    void removeObject(const QString& key);
    // Absent, or anything but true or a non-zero number, counts as false.
    bool boolForKey(const QString& key) const;
    void setBool(bool value, const QString& key);

    // Copies, once per user, the entries of a former domain (the folder `formerDomain` beside
    // this one) that this domain has no value for, except the keys of `skipping`. The marker
    // "migration.adoptedFrom.<formerDomain>" is set before the former domain is read, so the
    // adoption is tried only once. True when at least one key was copied.
    bool adoptPreferences(const QString& formerDomain, const QSet<QString>& skipping);

    // Hands pending changes to the writer now.
    void flush();
    // Writes pending changes and waits until they are on disk.
    void synchronize();

private:
    static QString domainFilePath(const QString& configHome, const QString& domain);
    std::optional<nlohmann::json> persistentDomain(const QString& domain) const;
    void load();
    void changed();
    bool moveUnreadableFileAside();

    QString configHome_;
    QString domain_;
    const Clock& clock_;
    Scheduler& scheduler_;
    nlohmann::json values_ = nlohmann::json::object();
    bool unreadableFile_ = false;
    bool dirty_ = false;
    Timer pendingWrite_;
    BackgroundFileWriter writer_;
    QObject context_;
};

} // namespace velmo::core
