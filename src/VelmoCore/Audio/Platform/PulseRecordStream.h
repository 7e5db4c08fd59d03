#pragma once

#include "Audio/AudioFormat.h"

#include <QByteArray>
#include <cstddef>
#include <functional>
#include <memory>
#include <pulse/context.h>
#include <pulse/stream.h>
#include <span>
#include <vector>

namespace velmo::core {

// One record stream on a PulseContext, from a named source in a fixed format, in fragments of
// about 20 ms. Everything here, construction and destruction included, runs with the context's
// loop lock held (inside `PulseContext::withLock` or a loop callback).
//
// The handlers run on the loop thread with the lock held. `data` gets every fragment in order as
// whole frames of `format`; a hole in the stream comes as silence of its length, so the timeline
// has no gaps. `failed` runs once when the server ends the stream (its source went away, the
// connection was lost). Neither may destroy the stream. Once the stream is destroyed neither runs
// again. The stream is never moved to another source: when its source goes, it fails.
class PulseRecordStream {
public:
    struct Handlers {
        std::function<void(std::span<const std::byte> frames)> data;
        std::function<void()> failed;
    };

    // Nothing when the stream cannot be made; the reason is then in pa_context_errno.
    static std::unique_ptr<PulseRecordStream> create(pa_context* context, const AudioFormat& format,
                                                     const char* name, Handlers handlers);
    ~PulseRecordStream();
    PulseRecordStream(const PulseRecordStream&) = delete;
    PulseRecordStream& operator=(const PulseRecordStream&) = delete;

    // Starts recording from `source`. 0, or the server's error code.
    int connect(const QByteArray& source);

    const AudioFormat& format() const { return format_; }
    const QByteArray& source() const { return source_; }
    bool hasFailed() const { return failed_; }

    static constexpr double fragmentSeconds = 0.02;

private:
    PulseRecordStream(pa_stream* stream, const AudioFormat& format, Handlers handlers);

    static void onRead(pa_stream* stream, std::size_t bytes, void* self);
    static void onStateChanged(pa_stream* stream, void* self);

    pa_stream* stream_;
    AudioFormat format_;
    Handlers handlers_;
    QByteArray source_;
    bool failed_ = false;
    std::vector<std::byte> silence_;
};

} // namespace velmo::core
