/*
 * Each operation creates one QtKeychain job, connects to its finished signal and starts it; the
 * result reaches `done` later, from that signal. The jobs share the service name and a context
 * object that acts as the receiver of their signals. Errors go through one mapping, so callers see
 * only the store's own kinds.
 */
#include "Account/Platform/KeychainCredentialStore.h"

#include <qt6keychain/keychain.h>

namespace velmo::core {

namespace {

// Separates an absent entry from a keychain that cannot be used at all; whatever else goes wrong,
// such as the user denying access, falls to `failed`.
CredentialStoreError errorOf(const QKeychain::Job& job) {
    switch (job.error()) {
    case QKeychain::EntryNotFound:
        return {CredentialStoreError::Kind::notFound, job.errorString()};
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        // With no Secret Service on the session bus, every job ends with OtherError.
        return {CredentialStoreError::Kind::unavailable, job.errorString()};
    default:
        return {CredentialStoreError::Kind::failed, job.errorString()};
    }
}

template <typename Job> Job* makeJob(const QString& service, const QString& key) {
    auto* job = new Job(service);
    // The job deletes itself after emitting finished, so nothing here owns it and the callbacks
    // may still read it through the raw pointer.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service)
    : service_(std::move(service)), context_(std::make_unique<QObject>()) {}

KeychainCredentialStore::~KeychainCredentialStore() = default;

void KeychainCredentialStore::read(const QString& key,
                                   std::function<void(Expected<QByteArray, CredentialStoreError>)> done) {
    auto* job = makeJob<QKeychain::ReadPasswordJob>(service_, key);
    // Destroying context_ breaks this connection, so `done` cannot run after the store is gone.
    // Connecting before start() ensures that the signal is not missed.
    QObject::connect(job, &QKeychain::Job::finished, context_.get(), [job, done = std::move(done)] {
        if (job->error() != QKeychain::NoError) {
            done(Unexpected{errorOf(*job)});
        } else {
            done(job->binaryData());
        }
    });
    job->start();
}

void KeychainCredentialStore::write(const QString& key, const QByteArray& data,
                                    std::function<void(Expected<void, CredentialStoreError>)> done) {
    auto* job = makeJob<QKeychain::WritePasswordJob>(service_, key);
    job->setBinaryData(data);
    QObject::connect(job, &QKeychain::Job::finished, context_.get(), [job, done = std::move(done)] {
        if (job->error() != QKeychain::NoError) {
            done(Unexpected{errorOf(*job)});
        } else {
            // An empty initialiser is the success value of Expected<void, ...>; there is no data
            // to hand back.
            done({});
        }
    });
    job->start();
}

void KeychainCredentialStore::remove(const QString& key,
                                     std::function<void(Expected<void, CredentialStoreError>)> done) {
    auto* job = makeJob<QKeychain::DeletePasswordJob>(service_, key);
    QObject::connect(job, &QKeychain::Job::finished, context_.get(), [job, done = std::move(done)] {
        if (job->error() != QKeychain::NoError) {
            done(Unexpected{errorOf(*job)});
        } else {
            done({});
        }
    });
    job->start();
}

} // namespace velmo::core
