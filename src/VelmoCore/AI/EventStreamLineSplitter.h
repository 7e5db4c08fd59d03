#pragma once

#include "Net/HttpError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace velmo::core {

// Splits an arriving body into lines at LF, CR or CR LF, also when a break is split between two
// pieces. A line longer than `maxLineBytes` makes the splitter fail with a network error instead of
// growing without bound. `onLine` must not destroy the splitter.
class EventStreamLineSplitter {
public:
    static constexpr qsizetype maxLineBytes = 4LL * 1024 * 1024;

    // Calls `onLine(QByteArrayView)` for each complete line of `piece`, in order; the view is valid
    // only during the call. Once a line is too long, returns that error, now and for every later
    // piece.
    template <typename OnLine> std::optional<HttpError> feed(QByteArrayView piece, OnLine&& onLine);

    // The body ended: hands over a last line that had no break after it.
    template <typename OnLine> void finish(OnLine&& onLine);

private:
    QByteArray partial_;
    bool afterCarriageReturn_ = false;
    bool failed_ = false;
};

template <typename OnLine>
std::optional<HttpError> EventStreamLineSplitter::feed(QByteArrayView piece, OnLine&& onLine) {
    if (failed_) {
        return HttpError::lineTooLong();
    }
    qsizetype position = 0;
    if (afterCarriageReturn_ && !piece.isEmpty()) {
        afterCarriageReturn_ = false;
        if (piece.front() == '\n') {
            position = 1;
        }
    }
    const char* data = piece.data();
    const qsizetype size = piece.size();
    while (position < size) {
        qsizetype lineEnd = position;
        while (lineEnd < size && data[lineEnd] != '\n' && data[lineEnd] != '\r') {
            ++lineEnd;
        }
        const QByteArrayView part(data + position, lineEnd - position);
        if (lineEnd == size) {
            if (partial_.size() + part.size() > maxLineBytes) {
                failed_ = true;
                partial_.clear();
                return HttpError::lineTooLong();
            }
            partial_.append(part);
            break;
        }
        if (partial_.isEmpty()) {
            if (part.size() > maxLineBytes) {
                failed_ = true;
                return HttpError::lineTooLong();
            }
            onLine(part);
        } else {
            if (partial_.size() + part.size() > maxLineBytes) {
                failed_ = true;
                partial_.clear();
                return HttpError::lineTooLong();
            }
            partial_.append(part);
            onLine(QByteArrayView(partial_));
            partial_.clear();
        }
        position = lineEnd + 1;
        if (data[lineEnd] == '\r') {
            if (position < size) {
                if (data[position] == '\n') {
                    ++position;
                }
            } else {
                afterCarriageReturn_ = true;
            }
        }
    }
    return std::nullopt;
}

template <typename OnLine> void EventStreamLineSplitter::finish(OnLine&& onLine) {
    if (!failed_ && !partial_.isEmpty()) {
        onLine(QByteArrayView(partial_));
    }
    partial_.clear();
    afterCarriageReturn_ = false;
}

} // namespace velmo::core
