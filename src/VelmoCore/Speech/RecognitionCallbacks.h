#pragma once

#include "Speech/RecognitionResult.h"
#include "Speech/RecognizerError.h"

#include <functional>
#include <optional>

namespace velmo::core {

// Where a recognition session reports, on its own decoding thread. `onResult` comes for each
// hypothesis in order; `onEnd` comes once, last: without an error when the input was finished and
// fully decoded, with one when decoding failed.
struct RecognitionCallbacks {
    std::function<void(const RecognitionResult&)> onResult;
    std::function<void(const std::optional<RecognizerError>&)> onEnd;
};

} // namespace velmo::core
