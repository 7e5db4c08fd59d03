#pragma once

#include <AI/AnswerEngine.h>
#include <Runtime/Scheduler.h>

namespace velmo::app {

// The demo engine of the snapshots: answers every request with one fixed text, in one piece.
class PreviewEngine final : public core::AnswerEngine {
public:
    PreviewEngine(QString text, core::Scheduler& mainThread);

    QString name() const override;
    int contextTokenLimit() const override { return 8192; }
    bool acceptsImages() const override { return true; }
    [[nodiscard]] core::Timer availability(std::function<void(core::EngineAvailability)> done) override;
    [[nodiscard]] core::AnswerStream streamAnswer(const core::AnswerRequest& request,
                                                  core::AnswerStream::Handlers handlers) override;

    // Ready at once, the text as one piece: what both demo engines do.
    static core::Timer readyAtOnce(core::Scheduler& mainThread,
                                   std::function<void(core::EngineAvailability)> done);
    static core::AnswerStream streamText(core::Scheduler& mainThread, const QString& text,
                                         core::AnswerStream::Handlers handlers);

private:
    const QString text_;
    core::Scheduler& mainThread_;
};

} // namespace velmo::app
