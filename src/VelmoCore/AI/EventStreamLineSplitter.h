#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace velmo::core {

// Splits an arriving body into lines at LF, CR or CR LF, also when a break is split between two
// pieces. A line longer than `maxLineBytes` makes the splitter fail: the reply is then treated as a
// network failure instead of growing without bound.
class EventStreamLineSplitter {
public:
    static constexpr qsizetype maxLineBytes = 4LL * 1024 * 1024;

    // Calls `onLine(QByteArrayView)` for each complete line of `piece`, in order. Returns false
    // (and stays failed) when a line is too long. The view is valid only during the call.
    template <typename OnLine> bool feed(QByteArrayView piece, OnLine&& onLine);

    // The body ended: hands over a last line that had no break after it.
    template <typename OnLine> void finish(OnLine&& onLine);

    bool hasFailed() const { return failed_; }

private:
    QByteArray partial_;
    bool afterCarriageReturn_ = false;
    bool failed_ = false;
};

template <typename OnLine> bool EventStreamLineSplitter::feed(QByteArrayView piece, OnLine&& onLine) {
    if (failed_) {
        return false;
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
                return false;
            }
            partial_.append(part);
            break;
        }
        if (partial_.isEmpty()) {
            if (part.size() > maxLineBytes) {
                failed_ = true;
                return false;
            }
            onLine(part);
        } else {
            if (partial_.size() + part.size() > maxLineBytes) {
                failed_ = true;
                partial_.clear();
                return false;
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
    return true;
}

template <typename OnLine> void EventStreamLineSplitter::finish(OnLine&& onLine) {
    if (!failed_ && !partial_.isEmpty()) {
        onLine(QByteArrayView(partial_));
    }
    partial_.clear();
    afterCarriageReturn_ = false;
}

} // namespace velmo::core
