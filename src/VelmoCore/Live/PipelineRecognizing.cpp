/*
 * Forwards each call to the owned SpeechPipeline, moving the handlers and completions along, and
 * adds no locking or thread switch of its own, so the threading rules of the interface rest on the
 * pipeline.
 */
#include "Live/PipelineRecognizing.h"

namespace velmo::core {

// The pipeline must not be null: no method tests it before use.
PipelineRecognizing::PipelineRecognizing(std::unique_ptr<SpeechPipeline> pipeline)
    : pipeline_(std::move(pipeline)) {}

void PipelineRecognizing::start(UpdateHandler onUpdate, ErrorHandler onError, ProgressHandler onProgress,
                                StartCompletion completion) {
    pipeline_->start(std::move(onUpdate), std::move(onError), std::move(onProgress), std::move(completion));
}

void PipelineRecognizing::append(const AudioBuffer& buffer) {
    pipeline_->append(buffer);
}

void PipelineRecognizing::finish(std::function<void()> completion) {
    pipeline_->finish(std::move(completion));
}

std::optional<QByteArray> PipelineRecognizing::recentAudio(double from, double to) const {
    return pipeline_->recentAudio(from, to);
}

} // namespace velmo::core
