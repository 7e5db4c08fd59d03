#pragma once

#include "Speech/RecognizerError.h"
#include "Speech/SpeechPipelineError.h"

#include <variant>

namespace velmo::core {

// Why `SpeechPipeline::start` failed: one of the pipeline's own errors, or the recogniser's error
// passed on unchanged.
struct SpeechStartError {
    std::variant<SpeechPipelineError, RecognizerError> reason;

    const SpeechPipelineError* pipelineError() const { return std::get_if<SpeechPipelineError>(&reason); }
    const RecognizerError* recognizerError() const { return std::get_if<RecognizerError>(&reason); }

    QString description() const {
        return std::visit([](const auto& error) { return error.description(); }, reason);
    }

    bool operator==(const SpeechStartError&) const = default;
};

} // namespace velmo::core
