#pragma once

#include "AI/AnswerEngine.h"
#include "AI/AnswerStreamFeed.h"

#include <QList>
#include <QString>
#include <deque>
#include <optional>

namespace velmo::core {
class Scheduler;
}

namespace velmo::test {

// An answer engine the test drives by hand: it records every request and keeps the feed of every
// stream it opened, so the test sends pieces and ends each reply when it likes. Availability is
// answered on the next turn of the scheduler with the scripted value.
class ScriptedAnswerEngine final : public core::AnswerEngine {
public:
    struct Options {
        QString name = QStringLiteral("Scripted engine");
        int contextTokenLimit = 4096;
        bool acceptsImages = false;
    };

    ScriptedAnswerEngine(core::Scheduler& mainThread, Options options);
    explicit ScriptedAnswerEngine(core::Scheduler& mainThread)
        : ScriptedAnswerEngine(mainThread, Options()) {}

    QString name() const override { return options_.name; }
    int contextTokenLimit() const override { return options_.contextTokenLimit; }
    bool acceptsImages() const override { return options_.acceptsImages; }
    core::Timer availability(std::function<void(core::EngineAvailability)> done) override;
    core::AnswerStream streamAnswer(const core::AnswerRequest& request,
                                    core::AnswerStream::Handlers handlers) override;

    void setAvailability(core::EngineAvailability availability) { availability_ = std::move(availability); }
    int availabilityChecks() const { return availabilityChecks_; }

    // Every request streamed so far, oldest first.
    const QList<core::AnswerRequest>& requests() const { return requests_; }
    // The feed of the newest stream; fails the test when there is none.
    core::AnswerStreamFeed& latestFeed();
    // The feed of the n-th stream (0 is the first).
    core::AnswerStreamFeed& feed(qsizetype index);
    // Sends the pieces, then ends the newest stream as completed.
    void reply(const QStringList& pieces);

private:
    core::Scheduler& mainThread_;
    Options options_;
    core::EngineAvailability availability_ = core::EngineAvailability::ready();
    int availabilityChecks_ = 0;
    QList<core::AnswerRequest> requests_;
    std::deque<core::AnswerStreamFeed> feeds_;
};

} // namespace velmo::test
