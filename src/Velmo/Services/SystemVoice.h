#pragma once

#include "Net/RequestHandle.h"
#include "Voice/SynthesizedSpeech.h"

#include <QString>
#include <functional>
#include <optional>

namespace velmo::app {

// Speech from the voice installed on this computer, rendered into memory. Main thread.
class SystemVoice {
public:
    // Nothing when the text could not be rendered.
    using Result = std::optional<core::SynthesizedSpeech>;

    virtual ~SystemVoice() = default;

    // Renders `text` in the system's default voice, rate and pitch. `done` runs once on the main
    // thread, never inside the call, unless the handle is dropped or cancelled first.
    [[nodiscard]] virtual core::RequestHandle render(const QString& text,
                                                     std::function<void(Result)> done) = 0;
};

} // namespace velmo::app
