#pragma once

#include "Account/AuthSessionStore.h"
#include "Account/CredentialStore.h"
#include "Runtime/Timer.h"

#include <deque>
#include <memory>

namespace velmo::core {

class Scheduler;
class ServerEndpoints;

// The application's sign-in store: the serialised session in one item of the credential store,
// named after the project address. A sign-in file of the older form ("account.json") is still read:
// found by a load while the item holds no session, it is moved into the item and removed. When the
// credential store cannot keep a session (no Secret Service, a locked or refusing keyring), the
// session lives in memory for this run, an older file stays until the move succeeds, and
// `notKeptReason()` says why.
//
// A sign-out that cannot delete the item is retried once, then the item is overwritten with an
// empty value, so that the next start finds no session. Operations run strictly one after another.
class FileAuthSessionStore final : public AuthSessionStore {
public:
    // `url`: the older sign-in file; `itemKey`: the credential item.
    FileAuthSessionStore(QString url, QString itemKey, std::unique_ptr<CredentialStore> credentials,
                         Scheduler& scheduler);
    ~FileAuthSessionStore() override;

    // "account.json" in the "TalkZaffo" data folder, the item of the endpoints' project address in
    // the desktop's Secret Service.
    static std::unique_ptr<FileAuthSessionStore> standard(const ServerEndpoints& endpoints,
                                                          Scheduler& scheduler);

    static inline const QString credentialService = QStringLiteral("TalkZaffo");

    const QString& url() const { return url_; }
    const QString& itemKey() const { return itemKey_; }

    void load(std::function<void(std::optional<AuthSession>)> done) override;
    void save(std::optional<AuthSession> session, std::function<void()> done = {}) override;

    // Why the sign-in will not outlast this run, after the last operation that touched the
    // credential store failed; nothing while it works.
    std::optional<QString> notKeptReason() const;

private:
    using Step = std::function<void(std::function<void()> next)>;
    using Finished = std::function<void(std::optional<CredentialStoreError>)>;

    void enqueue(Step step);
    void runNext();
    void runLoad(const std::function<void(std::optional<AuthSession>)>& done,
                 const std::function<void()>& next);
    void forget(int attempt, Finished finished);
    std::optional<AuthSession> readOlderFile() const;
    void removeOlderFile() const;

    QString url_;
    QString itemKey_;
    std::unique_ptr<CredentialStore> credentials_;
    Scheduler& scheduler_;
    std::deque<Step> steps_;
    bool running_ = false;
    Timer kick_;
    // What this run holds when the credential store could not take it.
    std::optional<std::optional<AuthSession>> memory_;
    std::optional<CredentialStoreError> problem_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace velmo::core
