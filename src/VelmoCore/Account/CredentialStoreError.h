#pragma once

#include <QString>

namespace velmo::core {

// Why the credential store could not do what was asked. `message` is the store's own sentence and
// never holds the secret.
struct CredentialStoreError {
    enum class Kind {
        notFound,    // no such item
        unavailable, // no credential store is running or reachable
        failed,      // the store refused or failed (locked, access denied, ...)
    };

    Kind kind = Kind::failed;
    QString message;

    QString description() const;

    bool operator==(const CredentialStoreError&) const = default;
};

} // namespace velmo::core
