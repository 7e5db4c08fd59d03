/*
 * Makes a new answer engine at each call. On-device engines are built over the one model and
 * scheduler given at construction; a server engine gets its own configuration.
 */
#include "App/ProductEngineFactory.h"

#include <AI/OnDeviceEngine.h>
#include <AI/OpenAICompatibleEngine.h>

namespace velmo::app {

// The scheduler is kept by reference, so it must outlive this factory.
ProductEngineFactory::ProductEngineFactory(std::shared_ptr<core::OnDeviceModel> onDeviceModel,
                                           core::Scheduler& mainThread)
    : onDeviceModel_(std::move(onDeviceModel)), mainThread_(mainThread) {}

std::shared_ptr<core::AnswerEngine> ProductEngineFactory::onDevice() {
    return std::make_shared<core::OnDeviceEngine>(onDeviceModel_, mainThread_);
}

std::shared_ptr<core::AnswerEngine>
ProductEngineFactory::openAICompatible(core::ModelServerConfiguration configuration) {
    return std::make_shared<core::OpenAICompatibleEngine>(std::move(configuration));
}

} // namespace velmo::app
