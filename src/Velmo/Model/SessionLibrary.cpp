/*
 * Keeps the session and background lists in memory in step with the database. A write goes to the
 * database first; on success the data revision rises and the one row is patched, on failure both
 * lists are read again. At start-up load() may show a first page while a worker reads the whole
 * list, whose result is taken on the main thread. A read counter drops reports of superseded
 * reads, and a change flag has the list read again when rows changed meanwhile.
 */
#include "Model/SessionLibrary.h"

#include <Models/AnswerFormat.h>
#include <Models/AnswerTone.h>
#include <Models/SessionStatus.h>
#include <QUuid>
#include <algorithm>
#include <tuple>

namespace velmo::app {

namespace {

// The order of Database::sessionList: most recently started (or created) first, then newest created.
auto sortKey(const core::Session& session) {
    // A session created at 10 and started at 50 has the key (50, 10) and comes before one created
    // at 40 and never started, whose key is (40, 40).
    return std::tuple(session.startedAt.value_or(session.createdAt), session.createdAt);
}

// Gives a patched row the same shape as the rows of the list, so that place() compares like with
// like. An edit to the briefing alone therefore leaves the listed row equal and sends no row
// signal.
core::Session listed(core::Session session) {
    session.background.clear();
    session.briefing.clear();
    session.extraInstructions.clear();
    return session;
}

template <typename Row> auto findID(std::vector<Row>& rows, const QString& id) {
    return std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.id == id; });
}

} // namespace

SessionLibrary::SessionLibrary(std::shared_ptr<core::Database> database, const core::Clock& clock,
                               QObject* parent)
    : QObject(parent), database_(std::move(database)), clock_(clock) {
    // Signals are chained to signals here; sessionsChanged() takes no argument, so the row's id is
    // dropped on the way.
    connect(this, &SessionLibrary::sessionsReset, this, &SessionLibrary::sessionsChanged);
    for (auto signal :
         {&SessionLibrary::sessionInserted, &SessionLibrary::sessionUpdated, &SessionLibrary::sessionRemoved})
        connect(this, signal, this, &SessionLibrary::sessionsChanged);
    connect(this, &SessionLibrary::backgroundsReset, this, &SessionLibrary::backgroundsChanged);
    for (auto signal : {&SessionLibrary::backgroundInserted, &SessionLibrary::backgroundUpdated,
                        &SessionLibrary::backgroundRemoved})
        connect(this, signal, this, &SessionLibrary::backgroundsChanged);
}

SessionLibrary::~SessionLibrary() {
    // The worker posts its report to this object, which must therefore stay whole until the worker
    // has finished.
    if (wholeList_.valid())
        wholeList_.wait();
}

// Ids are compared as plain, case-sensitive strings, so new ones are made in a single form: upper
// case, no braces.
QString SessionLibrary::newID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

core::Session SessionLibrary::freshSession(core::SessionKind kind, const QString& title,
                                           const QString& language, core::AnswerLength length,
                                           double createdAt) {
    core::Session session;
    session.id = newID();
    session.title = title;
    session.kind = kind;
    session.languageIdentifier = language;
    session.answerLength = length;
    session.answerFormat = core::AnswerFormat::scriptAndBullets;
    session.answerTone = core::AnswerTone::simple;
    session.useSTAR = false;
    session.saveTranscript = true;
    session.status = core::SessionStatus::ready;
    session.createdAt = createdAt;
    return session;
}

std::optional<int> SessionLibrary::indexOf(const QString& sessionID) const {
    const auto found = std::find_if(sessions_.begin(), sessions_.end(),
                                    [&](const core::Session& session) { return session.id == sessionID; });
    if (found == sessions_.end())
        return std::nullopt;
    return static_cast<int>(found - sessions_.begin());
}

void SessionLibrary::bumpDataRevision() {
    ++dataRevision_;
    emit dataRevisionChanged();
}

void SessionLibrary::reload() {
    bumpDataRevision();
    readList();
    readBackgrounds();
}

void SessionLibrary::load() {
    const auto count = database_->sessionCount();
    auto first = database_->sessionList(firstRows);
    // A page that already holds everything needs no worker, and a failed count or page falls back
    // to the plain reload.
    if (!count || !first || qsizetype(first->size()) >= *count) {
        reload();
        return;
    }
    bumpDataRevision();
    sessions_ = std::move(first).value();
    // With 250 sessions stored and 100 read this is 150, so sessionCount() already says 250.
    unread_ = *count - qsizetype(sessions_.size());
    emit sessionsReset();
    readBackgrounds();
    readWholeList();
}

void SessionLibrary::completeList() {
    takeWholeList(false);
}

void SessionLibrary::readList() {
    // A read still running on the worker is older than this one.
    ++listReads_;
    // Dropping the result of std::async waits for its worker, so this can block until the older
    // read ends.
    wholeList_ = {};
    unread_ = 0;
    auto stored = database_->sessionList();
    sessions_ = stored ? std::move(stored).value() : std::vector<core::Session>{};
    emit sessionsReset();
}

void SessionLibrary::readBackgrounds() {
    auto saved = database_->backgrounds();
    backgrounds_ = saved ? std::move(saved).value() : std::vector<core::SavedBackground>{};
    emit backgroundsReset();
}

void SessionLibrary::readWholeList() {
    // Cleared before the worker starts, so that a place() or unlist() from here on marks its
    // result as possibly outdated.
    changedDuringRead_ = false;
    const quint64 read = ++listReads_;
    // The worker holds its own share of the database and uses this object only to post the report.
    wholeList_ = std::async(std::launch::async, [this, database = database_, read] {
        auto stored = database->sessionList();
        QMetaObject::invokeMethod(
            this,
            [this, read] {
                // A later read has raised the counter, so the report of an older one is ignored.
                if (read == listReads_)
                    takeWholeList(true);
            },
            Qt::QueuedConnection);
        return stored;
    });
}

// Both the worker's report and completeList() end here. Whichever comes second finds no valid
// future and returns.
void SessionLibrary::takeWholeList(bool readAgainOnWorker) {
    if (!wholeList_.valid())
        return;
    // Waits if the worker is still busy, and leaves the future invalid.
    auto stored = wholeList_.get();
    // The read may have run before a change the list already shows.
    if (changedDuringRead_) {
        // The report can afford another round on the worker; completeList() needs the rows at once
        // and reads them on this thread.
        if (readAgainOnWorker)
            readWholeList();
        else
            readList();
        return;
    }
    unread_ = 0;
    sessions_ = stored ? std::move(stored).value() : std::vector<core::Session>{};
    emit sessionsReset();
}

std::optional<core::Session> SessionLibrary::stored(const QString& sessionID) const {
    auto found = database_->session(sessionID);
    return found ? *found : std::nullopt;
}

void SessionLibrary::place(core::Session session) {
    changedDuringRead_ = true;
    session = listed(std::move(session));
    const auto existing = findID(sessions_, session.id);
    // An unchanged key means an unchanged place, so the row is overwritten where it stands.
    if (existing != sessions_.end() && sortKey(*existing) == sortKey(session)) {
        if (*existing == session)
            return;
        *existing = std::move(session);
        emit sessionUpdated(existing->id);
        return;
    }
    if (existing != sessions_.end())
        unlist(session.id);
    // Needs the list in descending key order. Among keys 50, 30 and 10 a new 30 goes behind the
    // existing 30. The search follows unlist(), as erasing invalidates iterators.
    const auto at = std::upper_bound(
        sessions_.begin(), sessions_.end(), session,
        [](const core::Session& a, const core::Session& b) { return sortKey(a) > sortKey(b); });
    // Copied first, because the insertion moves the session away.
    const auto id = session.id;
    sessions_.insert(at, std::move(session));
    emit sessionInserted(id);
}

void SessionLibrary::unlist(const QString& sessionID) {
    changedDuringRead_ = true;
    const auto existing = findID(sessions_, sessionID);
    if (existing == sessions_.end())
        return;
    // The id may be the listed row's own, which erasing destroys.
    const QString id = sessionID;
    sessions_.erase(existing);
    emit sessionRemoved(id);
}

void SessionLibrary::refresh(const QString& sessionID) {
    bumpDataRevision();
    const auto found = database_->session(sessionID);
    // A failed read says nothing about the row, so the list stays; only a read that finds no
    // record removes it.
    if (!found)
        return;
    if (*found)
        place(**found);
    else
        unlist(sessionID);
}

void SessionLibrary::noteStored() {
    bumpDataRevision();
}

void SessionLibrary::noteMessagesStored(const QString& sessionID) {
    bumpDataRevision();
    emit messagesChanged(sessionID);
}

core::Expected<void, core::SQLiteError> SessionLibrary::save(const core::Session& session) {
    auto saved = database_->saveSession(session);
    if (!saved) {
        reload();
        return saved;
    }
    // The revision rises before the row signals, so whoever reacts to them no longer relies on
    // what it read earlier.
    bumpDataRevision();
    place(session);
    return saved;
}

core::Expected<void, core::SQLiteError> SessionLibrary::remove(const QString& sessionID) {
    auto deleted = database_->deleteSession(sessionID);
    if (!deleted) {
        reload();
        return deleted;
    }
    bumpDataRevision();
    unlist(sessionID);
    return deleted;
}

core::Expected<void, core::SQLiteError> SessionLibrary::eraseAll() {
    auto erased = database_->eraseAll();
    // The rows may be gone even when rewriting the file failed afterwards.
    reload();
    return erased;
}

core::Expected<core::SavedBackground, core::SQLiteError>
SessionLibrary::saveBackground(core::SavedBackground background) {
    if (background.id.isEmpty())
        background.id = newID();
    // The new time normally puts the record first; only rows with a later time stay ahead of it.
    background.updatedAt = clock_.now();
    if (const auto saved = database_->saveBackground(background); !saved) {
        reload();
        return core::Unexpected{saved.error()};
    }
    bumpDataRevision();
    const auto existing = findID(backgrounds_, background.id);
    const bool isNew = existing == backgrounds_.end();
    // Taken out before the insertion so that it is not listed twice. It is reported as updated
    // even when its place changed.
    if (!isNew)
        backgrounds_.erase(existing);
    const auto at = std::find_if(backgrounds_.begin(), backgrounds_.end(),
                                 [&](const auto& other) { return other.updatedAt <= background.updatedAt; });
    backgrounds_.insert(at, background);
    if (isNew)
        emit backgroundInserted(background.id);
    else
        emit backgroundUpdated(background.id);
    return background;
}

core::Expected<void, core::SQLiteError> SessionLibrary::removeBackground(const QString& backgroundID) {
    auto deleted = database_->deleteBackground(backgroundID);
    if (!deleted) {
        reload();
        return deleted;
    }
    bumpDataRevision();
    if (const auto existing = findID(backgrounds_, backgroundID); existing != backgrounds_.end()) {
        backgrounds_.erase(existing);
        emit backgroundRemoved(backgroundID);
    }
    return deleted;
}

} // namespace velmo::app
