/*
 * Builds a readable sentence for a credential store failure, adding the store's own message where
 * there is one.
 */
#include "Account/CredentialStoreError.h"

namespace velmo::core {

QString CredentialStoreError::description() const {
    switch (kind) {
    case Kind::notFound:
        return QStringLiteral("Nothing is stored in the credential store.");
    case Kind::unavailable:
        // An empty message selects the sentence that ends in a full stop, so no colon is left
        // dangling.
        return message.isEmpty()
                   ? QStringLiteral("No credential store is available on this computer.")
                   : QStringLiteral("No credential store is available on this computer: ") + message;
    case Kind::failed:
        return message.isEmpty() ? QStringLiteral("The credential store failed.")
                                 : QStringLiteral("The credential store failed: ") + message;
    }
    return {};
}

} // namespace velmo::core
