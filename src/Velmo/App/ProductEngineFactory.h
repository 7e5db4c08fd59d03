#pragma once

#include "Model/EngineFactory.h"

#include <AI/OnDeviceModel.h>
#include <Runtime/Scheduler.h>

namespace velmo::app {

// The engines of the product: the on-device engine over the given model, and the engine for a
// model server or cloud service speaking the OpenAI-compatible protocol.
class ProductEngineFactory final : public EngineFactory {
public:
    ProductEngineFactory(std::shared_ptr<core::OnDeviceModel> onDeviceModel, core::Scheduler& mainThread);

    std::shared_ptr<core::AnswerEngine> onDevice() override;
    std::shared_ptr<core::AnswerEngine>
    openAICompatible(core::ModelServerConfiguration configuration) override;

private:
    std::shared_ptr<core::OnDeviceModel> onDeviceModel_;
    core::Scheduler& mainThread_;
};

} // namespace velmo::app
