#pragma once

#include "Account/CredentialStoreError.h"
#include "Runtime/Expected.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace velmo::core {

// The platform's protected store of secrets, one item per key. Asynchronous: an operation may wait
// for the store (or a prompt), and the main thread never blocks on it. Called on the main thread;
// completions run later on the main thread, and not at all once the store is destroyed.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    virtual void read(const QString& key,
                      std::function<void(Expected<QByteArray, CredentialStoreError>)> done) = 0;
    // Replaces the item's content, creating the item when needed.
    virtual void write(const QString& key, const QByteArray& data,
                       std::function<void(Expected<void, CredentialStoreError>)> done) = 0;
    virtual void remove(const QString& key,
                        std::function<void(Expected<void, CredentialStoreError>)> done) = 0;
};

} // namespace velmo::core
