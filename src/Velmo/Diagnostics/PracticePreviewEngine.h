#pragma once

#include <AI/AnswerEngine.h>
#include <Runtime/Scheduler.h>

namespace velmo::app {

// The demo practice interviewer of the snapshots: greets, asks for the screen, then presents a
// coding problem, choosing by the step instruction in the request.
class PracticePreviewEngine final : public core::AnswerEngine {
public:
    static const QString problemReply;
    static const QString shareScreenReply;
    static const QString greetingReply;

    explicit PracticePreviewEngine(core::Scheduler& mainThread);

    QString name() const override;
    int contextTokenLimit() const override { return 8192; }
    bool acceptsImages() const override { return false; }
    [[nodiscard]] core::Timer availability(std::function<void(core::EngineAvailability)> done) override;
    [[nodiscard]] core::AnswerStream streamAnswer(const core::AnswerRequest& request,
                                                  core::AnswerStream::Handlers handlers) override;

    static const QString& reply(const core::AnswerRequest& request);

private:
    core::Scheduler& mainThread_;
};

} // namespace velmo::app
