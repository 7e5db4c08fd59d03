/*
 * Finds a reply's header by name, ignoring case; the first match wins and a missing field gives an
 * empty array.
 */
#include "Net/HttpResponseHead.h"

namespace velmo::core {

QByteArray HttpResponseHead::header(const QByteArray& name) const {
    for (const auto& [fieldName, value] : headers) {
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

} // namespace velmo::core
