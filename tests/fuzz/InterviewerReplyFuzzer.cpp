#include "Practice/InterviewerReply.h"

#include <QString>
#include <cstddef>
#include <cstdint>

using velmo::core::InterviewerReply;

// A reply of the interviewer model; the first byte says whether it was to present a problem.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const QString reply =
        QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    InterviewerReply::parse(reply, (data[0] & 1) != 0);
    return 0;
}
