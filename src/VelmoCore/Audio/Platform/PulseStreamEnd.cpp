/*
 * Ends a stream by the route its state allows: a ready one is disconnected at once, one still
 * being created may have to wait for a callback.
 */
#include "Audio/Platform/PulseStreamEnd.h"

namespace velmo::core {

void endPulseStream(pa_stream* stream) {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        pa_stream_disconnect(stream);
    } else if (state == PA_STREAM_CREATING && pa_stream_disconnect(stream) < 0) {
        // Disconnecting was refused this early, so it is repeated once the stream reports ready.
        pa_stream_set_state_callback(
            stream,
            [](pa_stream* made, void*) {
                if (pa_stream_get_state(made) == PA_STREAM_READY) {
                    pa_stream_disconnect(made);
                }
            },
            nullptr);
    }
    pa_stream_unref(stream);
}

} // namespace velmo::core
