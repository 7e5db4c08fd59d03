/*
 * Counts outstanding operations and wakes the waiting query whenever one completes or fails.
 */
#include "Audio/Platform/PulseQuery.h"

#include <pulse/operation.h>
#include <pulse/thread-mainloop.h>

namespace velmo::core {

PulseQuery::~PulseQuery() {
    for (pa_operation* operation : operations_) {
        // Releasing a reference does not stop an operation; without the cancel, its callback could
        // still write to results the caller has given up.
        if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
            pa_operation_cancel(operation);
        }
        pa_operation_unref(operation);
    }
}

void PulseQuery::track(pa_operation* operation) {
    if (operation == nullptr) {
        fail();
        return;
    }
    operations_.push_back(operation);
    ++pending_;
}

void PulseQuery::complete() {
    --pending_;
    pa_threaded_mainloop_signal(loop_, 0);
}

void PulseQuery::fail() {
    failed_ = true;
    pa_threaded_mainloop_signal(loop_, 0);
}

} // namespace velmo::core
