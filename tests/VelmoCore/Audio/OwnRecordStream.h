#pragma once

#include "Audio/Platform/PulseContext.h"

#include <pulse/stream.h>
#include <utility>
#include <vector>

namespace velmo::test {

// A record stream of this process on the source "mic", with the properties given, started corked
// when asked.
class OwnRecordStream {
public:
    OwnRecordStream(core::PulseContext& context,
                    const std::vector<std::pair<const char*, const char*>>& properties, bool corked);
    ~OwnRecordStream();
    OwnRecordStream(const OwnRecordStream&) = delete;
    OwnRecordStream& operator=(const OwnRecordStream&) = delete;

    bool isRecording();
    void uncork();

private:
    core::PulseContext& context_;
    pa_stream* stream_ = nullptr;
};

} // namespace velmo::test
