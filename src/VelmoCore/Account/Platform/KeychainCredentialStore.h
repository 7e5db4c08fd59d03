#pragma once

#include "Account/CredentialStore.h"

#include <QObject>
#include <memory>

namespace velmo::core {

// The desktop's Secret Service through QtKeychain; QtKeychain's plain-text fallback is never used.
// Items are named by `service` and their key. A job still running when the store is destroyed
// finishes on its own; its completion is dropped.
class KeychainCredentialStore final : public CredentialStore {
public:
    explicit KeychainCredentialStore(QString service);
    ~KeychainCredentialStore() override;

    void read(const QString& key,
              std::function<void(Expected<QByteArray, CredentialStoreError>)> done) override;
    void write(const QString& key, const QByteArray& data,
               std::function<void(Expected<void, CredentialStoreError>)> done) override;
    void remove(const QString& key, std::function<void(Expected<void, CredentialStoreError>)> done) override;

private:
    QString service_;
    std::unique_ptr<QObject> context_;
};

} // namespace velmo::core
