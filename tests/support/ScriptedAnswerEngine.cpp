/*
 * Records each request and opens a stream whose sending end stays here for the test. Requests and
 * feeds are added in pairs, so feed(n) answers the n-th request.
 */
#include "support/ScriptedAnswerEngine.h"

#include "Runtime/Scheduler.h"

#include <gtest/gtest.h>

namespace velmo::test {

ScriptedAnswerEngine::ScriptedAnswerEngine(core::Scheduler& mainThread, Options options)
    : mainThread_(mainThread), options_(std::move(options)) {}

core::Timer ScriptedAnswerEngine::availability(std::function<void(core::EngineAvailability)> done) {
    ++availabilityChecks_;
    // The value is copied now, so a later setAvailability does not change an answer already on its
    // way.
    return mainThread_.singleShot(
        0, [done = std::move(done), availability = availability_] { done(availability); });
}

core::AnswerStream ScriptedAnswerEngine::streamAnswer(const core::AnswerRequest& request,
                                                      core::AnswerStream::Handlers handlers) {
    requests_.append(request);
    auto [stream, feed] = core::AnswerStream::open(mainThread_, std::move(handlers));
    feeds_.push_back(std::move(feed));
    return std::move(stream);
}

core::AnswerStreamFeed& ScriptedAnswerEngine::latestFeed() {
    if (feeds_.empty()) {
        ADD_FAILURE() << "no reply was asked for";
        // A reference has to be returned, so after marking the test as failed only a throw can
        // leave.
        throw std::logic_error("no stream");
    }
    return feeds_.back();
}

core::AnswerStreamFeed& ScriptedAnswerEngine::feed(qsizetype index) {
    if (index < 0 || std::size_t(index) >= feeds_.size()) {
        ADD_FAILURE() << "no stream number " << index;
        throw std::logic_error("no stream");
    }
    return feeds_.at(std::size_t(index));
}

// Reaches the newest stream only; older ones are answered through feed().
void ScriptedAnswerEngine::reply(const QStringList& pieces) {
    auto& feed = latestFeed();
    for (const auto& piece : pieces) {
        feed.send(piece);
    }
    feed.finish();
}

} // namespace velmo::test
