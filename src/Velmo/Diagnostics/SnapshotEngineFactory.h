#pragma once

#include "App/ProductEngineFactory.h"
#include "Model/EngineFactory.h"

#include <Runtime/Scheduler.h>

namespace velmo::app {

// The snapshots' engines: the on-device one is the demo engine with the live answer; a model
// server is the real client, which the demo preferences never choose.
class SnapshotEngineFactory final : public EngineFactory {
public:
    explicit SnapshotEngineFactory(core::Scheduler& mainThread);

    std::shared_ptr<core::AnswerEngine> onDevice() override;
    std::shared_ptr<core::AnswerEngine>
    openAICompatible(core::ModelServerConfiguration configuration) override;

private:
    core::Scheduler& mainThread_;
    ProductEngineFactory servers_;
};

} // namespace velmo::app
