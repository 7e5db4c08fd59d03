/*
 * Loads and saves the sign-in through a queue of asynchronous steps. load and save enqueue a step;
 * runNext starts one and hands it a next callback, which the step must call once when it has
 * finished, or the queue stalls. Results settle in memory_, which stands in for the credential
 * item after a failed write, and in problem_, which feeds notKeptReason. Both are updated before
 * the caller's completion runs.
 */
#include "Account/FileAuthSessionStore.h"

#include "Account/Platform/KeychainCredentialStore.h"
#include "Models/ServerEndpoints.h"
#include "Runtime/Scheduler.h"
#include "Storage/Database.h"

#include <QFile>

namespace velmo::core {

FileAuthSessionStore::FileAuthSessionStore(QString url, QString itemKey,
                                           std::unique_ptr<CredentialStore> credentials, Scheduler& scheduler)
    : url_(std::move(url)), itemKey_(std::move(itemKey)), credentials_(std::move(credentials)),
      scheduler_(scheduler) {}

FileAuthSessionStore::~FileAuthSessionStore() {
    *alive_ = false;
}

std::unique_ptr<FileAuthSessionStore> FileAuthSessionStore::standard(const ServerEndpoints& endpoints,
                                                                     Scheduler& scheduler) {
    const auto folder = Database::applicationSupportFolder();
    // Without a data folder the path is empty, which turns reading and removing the older file
    // into no-ops.
    const QString url =
        folder ? *folder + QLatin1Char('/') + Database::defaultDirectoryName + QStringLiteral("/account.json")
               : QString();
    return std::make_unique<FileAuthSessionStore>(
        url, endpoints.projectURL, std::make_unique<KeychainCredentialStore>(credentialService), scheduler);
}

void FileAuthSessionStore::load(std::function<void(std::optional<AuthSession>)> done) {
    enqueue([this, done = std::move(done)](std::function<void()> next) { runLoad(done, next); });
}

void FileAuthSessionStore::runLoad(const std::function<void(std::optional<AuthSession>)>& done,
                                   const std::function<void()>& next) {
    // The outer optional says whether this run holds a state of its own, the inner one whether
    // that state is signed in. After a failed sign-out it holds an empty inner value, so a load
    // reports no session instead of reading the item that survived.
    if (memory_) {
        done(*memory_);
        next();
        return;
    }
    credentials_->read(itemKey_, [this, done, next](Expected<QByteArray, CredentialStoreError> item) {
        if (item) {
            // A successful read shows the store works, even if the content is not a session; an
            // emptied item lands here and falls through to the older file.
            problem_.reset();
            if (auto session = AuthSession::fromSerialized(item.value())) {
                done(session);
                next();
                return;
            }
        } else if (item.error().kind != CredentialStoreError::Kind::notFound) {
            // A missing item is the normal signed-out state, so it is not recorded as a problem.
            problem_ = item.error();
        }
        const auto older = readOlderFile();
        if (!older) {
            done(std::nullopt);
            next();
            return;
        }
        // The item is written before the file is removed, so a failed write cannot lose the
        // session. The caller receives it either way.
        credentials_->write(itemKey_, older->serialized(),
                            [this, done, next, older](Expected<void, CredentialStoreError> written) {
                                if (written) {
                                    removeOlderFile();
                                    problem_.reset();
                                } else {
                                    // The file stays for a later run that can move it.
                                    memory_ = older;
                                    problem_ = written.error();
                                }
                                done(older);
                                next();
                            });
    });
}

void FileAuthSessionStore::save(std::optional<AuthSession> session, std::function<void()> done) {
    enqueue([this, session = std::move(session), done = std::move(done)](std::function<void()> next) {
        Finished finished = [this, session, done, next](std::optional<CredentialStoreError> failure) {
            // Removed even when the store failed: a later load that finds no session in the item
            // would otherwise bring back the older sign-in.
            removeOlderFile();
            if (failure) {
                memory_ = session;
                problem_ = failure;
            } else {
                memory_.reset();
                problem_.reset();
            }
            if (done) {
                done();
            }
            // Called last, so the following step sees the settled state and anything the
            // completion enqueued is already in line.
            next();
        };
        if (!session) {
            forget(0, std::move(finished));
            return;
        }
        credentials_->write(itemKey_, session->serialized(),
                            [finished = std::move(finished)](Expected<void, CredentialStoreError> written) {
                                finished(written ? std::nullopt : std::optional(written.error()));
                            });
    });
}

// Deletes the item, once more after a failure, and as a last resort leaves it empty: an item that
// survived a sign-out must not sign the user in again at the next start.
void FileAuthSessionStore::forget(int attempt, Finished finished) {
    credentials_->remove(itemKey_, [this, attempt, finished](Expected<void, CredentialStoreError> removed) {
        // An item that is already gone counts as deleted, so signing out twice succeeds.
        if (removed || removed.error().kind == CredentialStoreError::Kind::notFound) {
            finished(std::nullopt);
        } else if (attempt == 0) {
            forget(1, finished);
        } else {
            // Reached when attempts 0 and 1 both failed. An empty value does not parse as a
            // session, so a successful write counts as forgotten and no problem is reported.
            credentials_->write(itemKey_, QByteArray(),
                                [finished](Expected<void, CredentialStoreError> written) {
                                    finished(written ? std::nullopt : std::optional(written.error()));
                                });
        }
    });
}

std::optional<QString> FileAuthSessionStore::notKeptReason() const {
    if (!problem_) {
        return std::nullopt;
    }
    return QStringLiteral("TalkZaffo cannot keep your sign-in after it quits. ") + problem_->description();
}

void FileAuthSessionStore::enqueue(Step step) {
    steps_.push_back(std::move(step));
    // Just the first step of an idle queue arms the timer; later ones are picked up by the running
    // chain. The zero delay keeps completions out of the calling load or save.
    if (!running_) {
        running_ = true;
        kick_ = scheduler_.singleShot(0, [this] { runNext(); });
    }
}

void FileAuthSessionStore::runNext() {
    if (steps_.empty()) {
        // Cleared just when the queue is empty, so the next enqueue arms the timer again and two
        // steps cannot overlap.
        running_ = false;
        return;
    }
    // Taken off the queue before it runs, because the step may enqueue more work or destroy the
    // store along with the queue.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    // A completion may destroy the store.
    step([this, alive = alive_] {
        if (*alive) {
            runNext();
        }
    });
}

std::optional<AuthSession> FileAuthSessionStore::readOlderFile() const {
    if (url_.isEmpty()) {
        return std::nullopt;
    }
    QFile file(url_);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // A damaged file gives no session, the same as a missing one.
    return AuthSession::fromSerialized(file.readAll());
}

void FileAuthSessionStore::removeOlderFile() const {
    if (!url_.isEmpty()) {
        QFile::remove(url_);
    }
}

} // namespace velmo::core
