/*
 * Queues a pending report for each spoken line and completes it through the scheduler, never
 * inside the call that ends the line.
 */
#include "support/ScriptedVoice.h"

#include "Runtime/Scheduler.h"

#include <gtest/gtest.h>

namespace velmo::test {

core::Timer ScriptedVoice::speak(const QString& line, std::function<void()> done) {
    lines_.append(line);
    speaking_.emplace_back(std::move(done));
    return speaking_.back().handle();
}

bool ScriptedVoice::isSpeaking() const {
    return !speaking_.empty();
}

void ScriptedVoice::stop() {
    ++stops_;
    // The queue empties at once, so `isSpeaking` is already false when the posted reports run, in
    // speaking order.
    while (!speaking_.empty()) {
        mainThread_.post([report = speaking_.front()] { report.complete(); });
        speaking_.pop_front();
    }
}

void ScriptedVoice::finishLine() {
    if (speaking_.empty()) {
        ADD_FAILURE() << "no line is being spoken";
        return;
    }
    mainThread_.post([report = speaking_.front()] { report.complete(); });
    speaking_.pop_front();
}

} // namespace velmo::test
