/*
 * Picks single parts out of a recorded request.
 */
#include "support/RecordedRequest.h"

namespace velmo::test {

QByteArray RecordedRequest::path() const {
    const qsizetype query = target.indexOf('?');
    // "/a?b=1" gives "/a".
    return query < 0 ? target : target.left(query);
}

QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [fieldName, value] : headers) {
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    // A missing header looks the same as an empty one; of repeated headers the first wins.
    return {};
}

} // namespace velmo::test
