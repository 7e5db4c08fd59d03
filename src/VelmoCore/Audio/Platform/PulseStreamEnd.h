#pragma once

#include <pulse/stream.h>

namespace velmo::core {

// Disconnects a stream and drops our reference, also while the server is still creating it (it is
// then disconnected as soon as it is made; the context keeps it alive until then). The caller holds
// the loop lock and has removed its own callbacks.
void endPulseStream(pa_stream* stream);

} // namespace velmo::core
