/*
 * Supplies engines for the pictures: each on-device request gets a new PreviewEngine with the demo
 * answer, while model server requests are passed on to a product factory that was given no
 * on-device model.
 */
#include "Diagnostics/SnapshotEngineFactory.h"

#include "Diagnostics/DemoData.h"
#include "Diagnostics/PreviewEngine.h"

#include <AI/NoOnDeviceModel.h>

namespace velmo::app {

SnapshotEngineFactory::SnapshotEngineFactory(core::Scheduler& mainThread)
    : mainThread_(mainThread), servers_(std::make_shared<core::NoOnDeviceModel>(), mainThread) {}

std::shared_ptr<core::AnswerEngine> SnapshotEngineFactory::onDevice() {
    return std::make_shared<PreviewEngine>(DemoData::liveAnswer, mainThread_);
}

std::shared_ptr<core::AnswerEngine>
SnapshotEngineFactory::openAICompatible(core::ModelServerConfiguration configuration) {
    return servers_.openAICompatible(std::move(configuration));
}

} // namespace velmo::app
