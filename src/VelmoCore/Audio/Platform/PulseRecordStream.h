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

// One record stream on a PulseContext, from a named source in a fixed format, in fragments of a
// length chosen at connection (about 100 ms by default). Everything here, construction and destruction
// included, runs with the context's loop lock held (inside `PulseContext::withLock` or a loop callback).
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

    // Starts recording from `source` in fragments of about `fragment` seconds. 0, or the server's
    // error code.
    int connect(const QByteArray& source, double fragment = fragmentSeconds);

    const AudioFormat& format() const { return format_; }
    const QByteArray& source() const { return source_; }
    bool hasFailed() const { return failed_; }

    // Every fragment wakes the sound-server thread and each consumer down the line, and costs a
    // few library calls: shorter ones only pay where the streams must stay in step (echo
    // cancelling). With the server's default of about 2 s a stopped recorder loses its tail.
    static constexpr double fragmentSeconds = 0.1;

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
