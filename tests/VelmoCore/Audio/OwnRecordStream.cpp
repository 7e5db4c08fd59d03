/*
 * Opens a record stream on "mic" through the PulseAudio API, from within the test process. Each
 * call to the library goes through the context's withLock, and stream_ is touched only there. The
 * context is held by reference and must outlive the stream.
 */
#include "OwnRecordStream.h"

#include <pulse/proplist.h>

namespace velmo::test {

OwnRecordStream::OwnRecordStream(core::PulseContext& context,
                                 const std::vector<std::pair<const char*, const char*>>& properties,
                                 bool corked)
    : context_(context) {
    context_.withLock([&](pa_context* c) {
        // Without a context stream_ stays null, and isRecording then returns false.
        if (c == nullptr) {
            return;
        }
        pa_proplist* list = pa_proplist_new();
        for (const auto& [key, value] : properties) {
            pa_proplist_sets(list, key, value);
        }
        const pa_sample_spec spec{PA_SAMPLE_S16LE, 16000, 1};
        stream_ = pa_stream_new_with_proplist(c, "test recorder", &spec, nullptr, list);
        // The stream keeps its own copy of the properties, so the list is freed whether or not
        // creation worked.
        pa_proplist_free(list);
        if (stream_ != nullptr) {
            pa_stream_connect_record(stream_, "mic", nullptr,
                                     corked ? PA_STREAM_START_CORKED : PA_STREAM_NOFLAGS);
        }
    });
}

OwnRecordStream::~OwnRecordStream() {
    context_.withLock([&](pa_context*) {
        if (stream_ != nullptr) {
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
    });
}

bool OwnRecordStream::isRecording() {
    bool ready = false;
    context_.withLock(
        [&](pa_context*) { ready = stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY; });
    return ready;
}

void OwnRecordStream::uncork() {
    context_.withLock([&](pa_context*) {
        // Call this once isRecording is true, as a stream that is not ready refuses the request.
        // Dropping the operation does not cancel it.
        if (pa_operation* operation = pa_stream_cork(stream_, 0, nullptr, nullptr)) {
            pa_operation_unref(operation);
        }
    });
}

} // namespace velmo::test
