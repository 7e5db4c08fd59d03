/*
 * Edits and searches a request's header list by name, ignoring case.
 */
#include "Net/HttpRequest.h"

#include <algorithm>

namespace velmo::core {

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    // Erasing every match first leaves exactly one field of that name, now last in the list.
    std::erase_if(headers,
                  [&](const auto& field) { return field.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.emplace_back(name, value);
}

QByteArray HttpRequest::header(const QByteArray& name) const {
    for (const auto& [fieldName, value] : headers) {
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

} // namespace velmo::core
