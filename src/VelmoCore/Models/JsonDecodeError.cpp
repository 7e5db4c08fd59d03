/*
 * Words a decode failure as one sentence, such as: The JSON key "id" is missing.
 */
#include "Models/JsonDecodeError.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

QString JsonDecodeError::description() const {
    if (key.isEmpty()) {
        return u"The JSON value %1."_s.arg(reason);
    }
    // One arg() call fills both places, so a "%2" inside the key is not itself replaced.
    return u"The JSON key \"%1\" %2."_s.arg(key, reason);
}

} // namespace velmo::core
