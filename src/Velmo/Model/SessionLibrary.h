#pragma once

#include <Models/SavedBackground.h>
#include <Models/Session.h>
#include <QObject>
#include <QString>
#include <Runtime/Clock.h>
#include <Runtime/Expected.h>
#include <Storage/Database.h>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace velmo::app {

// The stored sessions and saved backgrounds as the screens list them, and every write to them.
// A successful write patches the list it changed and names the one row, so that nothing reads
// all rows again after one change; a failed one reads both lists again, as nothing says what
// the store holds then. Main thread only; the worker thread load() starts reads through the
// database's own lock and reports on the main thread.
class SessionLibrary final : public QObject {
    Q_OBJECT

public:
    // The rows load() reads before it returns: more than the tallest window shows.
    static constexpr int firstRows = 100;

    SessionLibrary(std::shared_ptr<core::Database> database, const core::Clock& clock,
                   QObject* parent = nullptr);
    ~SessionLibrary() override;

    const std::shared_ptr<core::Database>& database() const { return database_; }
    // Every stored session, without the long texts (background, briefing, extra instructions).
    const std::vector<core::Session>& sessions() const { return sessions_; }
    const std::vector<core::SavedBackground>& backgrounds() const { return backgrounds_; }
    // The position of the session in sessions(), if listed.
    std::optional<int> indexOf(const QString& sessionID) const;
    // Rises with every store of sessions, segments, answers or backgrounds the library knows of,
    // so readers of the database can keep what they read until it moves.
    quint64 dataRevision() const { return dataRevision_; }

    // How many sessions are stored: more than sessions() holds while load() reads the rest.
    qsizetype sessionCount() const { return qsizetype(sessions_.size()) + unread_; }

    // Reads both lists again; a list that cannot be read becomes empty.
    void reload();
    // As reload(), for start-up, so that the first window waits for no more than a page of the
    // store: reads the first `firstRows` sessions and the backgrounds now, and the whole list
    // on a worker thread, reported by sessionsReset once it is in. A change to the list in
    // between is kept: the whole list is read again after it.
    void load();
    // Whether sessions() holds every stored session; false only while load() reads the rest.
    bool isComplete() const { return unread_ == 0; }
    // Waits for the rest of the list load() is reading, for whoever needs all of it now.
    void completeList();
    // The whole stored record.
    std::optional<core::Session> stored(const QString& sessionID) const;
    // Reads the one row again after someone else (a live session) wrote it.
    void refresh(const QString& sessionID);
    // Someone else stored segments or answers of the session.
    void noteStored();
    void noteMessagesStored(const QString& sessionID);

    core::Expected<void, core::SQLiteError> save(const core::Session& session);
    core::Expected<void, core::SQLiteError> remove(const QString& sessionID);
    core::Expected<void, core::SQLiteError> eraseAll();
    // Stores the background updated now, as a new record when it has no identifier yet.
    core::Expected<core::SavedBackground, core::SQLiteError> saveBackground(core::SavedBackground background);
    core::Expected<void, core::SQLiteError> removeBackground(const QString& backgroundID);

    static QString newID();
    // A session not stored yet, ready to run, with the default answer format and tone.
    static core::Session freshSession(core::SessionKind kind, const QString& title, const QString& language,
                                      core::AnswerLength length, double createdAt);

signals:
    // The whole list was read again.
    void sessionsReset();
    // One row, at its place in sessions(); a row whose place changed is removed and inserted.
    void sessionInserted(const QString& sessionID);
    void sessionUpdated(const QString& sessionID);
    void sessionRemoved(const QString& sessionID);
    void backgroundsReset();
    void backgroundInserted(const QString& backgroundID);
    void backgroundUpdated(const QString& backgroundID);
    void backgroundRemoved(const QString& backgroundID);
    // After any of the above, for readers that only show the lists as a whole.
    void sessionsChanged();
    void backgroundsChanged();
    // The stored answers of the session changed.
    void messagesChanged(const QString& sessionID);
    void dataRevisionChanged();

private:
    void readList();
    void readBackgrounds();
    void readWholeList();
    // Takes the worker's list; after a change it missed, reads again, on the worker or now.
    void takeWholeList(bool readAgainOnWorker);
    void bumpDataRevision();
    void place(core::Session session);
    void unlist(const QString& sessionID);

    std::shared_ptr<core::Database> database_;
    const core::Clock& clock_;
    std::vector<core::Session> sessions_;
    std::vector<core::SavedBackground> backgrounds_;
    // Sessions stored but not read yet, while the worker reads the whole list.
    qsizetype unread_ = 0;
    // Rises with every read of the whole list, so that only the latest one is taken.
    quint64 listReads_ = 0;
    bool changedDuringRead_ = false;
    std::future<core::Expected<std::vector<core::Session>, core::SQLiteError>> wholeList_;
    quint64 dataRevision_ = 0;
};

} // namespace velmo::app
