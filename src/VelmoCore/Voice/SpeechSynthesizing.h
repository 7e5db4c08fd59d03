#pragma once

#include "Net/CloudRequest.h"
#include "Net/RequestHandle.h"
#include "Runtime/Expected.h"
#include "Voice/SynthesizedSpeech.h"

#include <QString>
#include <functional>

namespace velmo::core {

// Turns a line of text into speech. Called on the main thread; `done` runs later on the main
// thread, exactly once, unless the handle is dropped or cancelled first.
class SpeechSynthesizing {
public:
    using Result = Expected<SynthesizedSpeech, CloudRequest::Failure>;

    virtual ~SpeechSynthesizing() = default;

    [[nodiscard]] virtual RequestHandle synthesize(const QString& text, std::function<void(Result)> done) = 0;
};

} // namespace velmo::core
