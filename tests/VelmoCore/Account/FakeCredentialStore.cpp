/*
 * Each operation counts itself and settles its failure during the call, then works on the shared
 * items and reports back from a zero-delay timer on the scheduler. A scripted failure therefore
 * goes to the operation called first, while the items are looked at only when the timer fires. The
 * three operations differ in the failure queue they draw from and in what they do to the items.
 */
#include "FakeCredentialStore.h"

#include "Runtime/Scheduler.h"

namespace velmo::test {

using core::CredentialStoreError;
using core::Expected;
using core::Unexpected;

FakeCredentialStore::FakeCredentialStore(std::shared_ptr<State> state, core::Scheduler& scheduler)
    : state_(std::move(state)), scheduler_(scheduler) {}

CredentialStoreError FakeCredentialStore::noService() {
    return {CredentialStoreError::Kind::unavailable, QStringLiteral("No Secret Service on the bus")};
}

std::optional<CredentialStoreError>
FakeCredentialStore::failure(std::deque<CredentialStoreError>& scripted) const {
    // Checked before the queue, so scripted failures stay queued while the service is unavailable
    // and apply once it is back.
    if (state_->unavailable) {
        return noService();
    }
    if (scripted.empty()) {
        return std::nullopt;
    }
    auto first = scripted.front();
    scripted.pop_front();
    return first;
}

void FakeCredentialStore::read(const QString& key,
                               std::function<void(Expected<QByteArray, CredentialStoreError>)> done) {
    ++state_->reads;
    const auto failed = failure(state_->readFailures);
    // The failure is copied into the callback, but the item is looked up when it runs, so a write
    // queued before this read is already visible to it.
    later([this, key, failed, done = std::move(done)] {
        if (failed) {
            done(Unexpected{*failed});
        } else if (!state_->items.contains(key)) {
            done(Unexpected{CredentialStoreError{CredentialStoreError::Kind::notFound, {}}});
        } else {
            done(state_->items.value(key));
        }
    });
}

void FakeCredentialStore::write(const QString& key, const QByteArray& data,
                                std::function<void(Expected<void, CredentialStoreError>)> done) {
    ++state_->writes;
    const auto failed = failure(state_->writeFailures);
    later([this, key, data, failed, done = std::move(done)] {
        if (failed) {
            done(Unexpected{*failed});
            return;
        }
        state_->items.insert(key, data);
        done({});
    });
}

void FakeCredentialStore::remove(const QString& key,
                                 std::function<void(Expected<void, CredentialStoreError>)> done) {
    ++state_->removes;
    const auto failed = failure(state_->removeFailures);
    later([this, key, failed, done = std::move(done)] {
        if (failed) {
            done(Unexpected{*failed});
        } else if (state_->items.remove(key) == 0) {
            done(Unexpected{CredentialStoreError{CredentialStoreError::Kind::notFound, {}}});
        } else {
            done({});
        }
    });
}

void FakeCredentialStore::later(std::function<void()> action) {
    // Finished timers are dropped before a new one is added, so the list holds only outstanding
    // work however many operations a test makes. The callbacks use this store, which is why it
    // keeps their timers itself.
    std::erase_if(pending_, [](const core::Timer& timer) { return !timer.isPending(); });
    pending_.push_back(scheduler_.singleShot(0, std::move(action)));
}

} // namespace velmo::test
