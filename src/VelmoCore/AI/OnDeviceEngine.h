#pragma once

#include "AI/AnswerEngine.h"
#include "AI/OnDeviceModel.h"

#include <QThreadPool>
#include <atomic>
#include <memory>

namespace velmo::core {

class Scheduler;

// Answers with the model installed on this computer (on Linux usually none: see NoOnDeviceModel).
// Each reply runs on a worker thread of its own, with a fresh model session; pieces reach the
// consumer on the main thread through the stream. The engine holds no state between requests, so
// any number of replies can run at once. Destroying the engine stops its replies and waits for
// their threads; `mainThread` must outlive it.
class OnDeviceEngine final : public AnswerEngine {
public:
    OnDeviceEngine(std::shared_ptr<OnDeviceModel> model, Scheduler& mainThread);
    ~OnDeviceEngine() override;

    QString name() const override;
    // The model's context size, or 4096 when it reports none.
    int contextTokenLimit() const override;
    bool acceptsImages() const override;
    [[nodiscard]] Timer availability(std::function<void(EngineAvailability)> done) override;
    [[nodiscard]] AnswerStream streamAnswer(const AnswerRequest& request,
                                            AnswerStream::Handlers handlers) override;

private:
    std::shared_ptr<OnDeviceModel> model_;
    Scheduler& mainThread_;
    std::shared_ptr<std::atomic<bool>> stopping_;
    QThreadPool workers_;
};

} // namespace velmo::core
