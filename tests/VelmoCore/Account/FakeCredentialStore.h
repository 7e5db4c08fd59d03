#pragma once

#include "Account/CredentialStore.h"
#include "Runtime/Timer.h"

#include <QMap>
#include <deque>
#include <memory>
#include <vector>

namespace velmo::core {
class Scheduler;
}

namespace velmo::test {

// A credential store in memory whose completions come on the next turn of the given scheduler.
// Tests script failures per operation; `state` outlives the store so a test can look inside after
// handing the store over.
class FakeCredentialStore final : public core::CredentialStore {
public:
    struct State {
        QMap<QString, QByteArray> items;
        // Each operation takes the first scripted failure of its kind, if any.
        std::deque<core::CredentialStoreError> readFailures;
        std::deque<core::CredentialStoreError> writeFailures;
        std::deque<core::CredentialStoreError> removeFailures;
        // Every operation fails as without a Secret Service.
        bool unavailable = false;
        int reads = 0;
        int writes = 0;
        int removes = 0;
    };

    FakeCredentialStore(std::shared_ptr<State> state, core::Scheduler& scheduler);

    void read(const QString& key,
              std::function<void(core::Expected<QByteArray, core::CredentialStoreError>)> done) override;
    void write(const QString& key, const QByteArray& data,
               std::function<void(core::Expected<void, core::CredentialStoreError>)> done) override;
    void remove(const QString& key,
                std::function<void(core::Expected<void, core::CredentialStoreError>)> done) override;

    static core::CredentialStoreError noService();

private:
    std::optional<core::CredentialStoreError> failure(std::deque<core::CredentialStoreError>& scripted) const;
    void later(std::function<void()> action);

    std::shared_ptr<State> state_;
    core::Scheduler& scheduler_;
    std::vector<core::Timer> pending_;
};

} // namespace velmo::test
