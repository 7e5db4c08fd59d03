#pragma once

#include <AI/AnswerEngine.h>
#include <Models/ModelServerConfiguration.h>
#include <memory>

namespace velmo::app {

// Builds the answer engines the model chooses between. Building contacts no server.
class EngineFactory {
public:
    virtual ~EngineFactory() = default;
    virtual std::shared_ptr<core::AnswerEngine> onDevice() = 0;
    // Through the process-wide connection pool.
    virtual std::shared_ptr<core::AnswerEngine>
    openAICompatible(core::ModelServerConfiguration configuration) = 0;
};

} // namespace velmo::app
