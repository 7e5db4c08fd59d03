/*
 * Turns a reason and a JSON pointer into one English sentence, such as "The JSON value at
 * /messages/2/createdAt is not a finite number."
 */
#include "Export/JsonWriteError.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

QString JsonWriteError::description() const {
    const QString where = path.isEmpty() ? u"The JSON value"_s : u"The JSON value at %1"_s.arg(path);
    switch (reason) {
    case Reason::nonFiniteNumber:
        return where + u" is not a finite number."_s;
    case Reason::invalidText:
        return where + u" holds text that is not valid UTF-8."_s;
    case Reason::unsupportedValue:
        return where + u" has no JSON form."_s;
    }
    // Reached only when `reason` holds none of the named enumerators.
    return where + u" cannot be written."_s;
}

} // namespace velmo::core
