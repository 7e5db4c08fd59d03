/*
 * Puts a SpeechPipeline behind the SpeechRecognizing interface, so that code which knows only the
 * interface can start, feed and finish it.
 */
#pragma once

#include "Live/SpeechRecognizing.h"
#include "Speech/SpeechPipeline.h"

#include <memory>

namespace velmo::core {

// The recogniser of a live session's source: a SpeechPipeline.
class PipelineRecognizing final : public SpeechRecognizing {
public:
    explicit PipelineRecognizing(std::unique_ptr<SpeechPipeline> pipeline);

    void start(UpdateHandler onUpdate, ErrorHandler onError, ProgressHandler onProgress,
               StartCompletion completion) override;
    void append(const AudioBuffer& buffer) override;
    void finish(std::function<void()> completion) override;
    std::optional<QByteArray> recentAudio(double from, double to) const override;

private:
    // Sole owner: the pipeline is destroyed with this object, so that too belongs on the main
    // thread.
    std::unique_ptr<SpeechPipeline> pipeline_;
};

} // namespace velmo::core
