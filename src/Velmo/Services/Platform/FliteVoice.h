#pragma once

#include "Services/Platform/VoiceRenderQueue.h"
#include "Services/SystemVoice.h"

namespace velmo::app {

// The system voice for English: flite renders each line into memory (16 kHz mono 16-bit) in its US
// English voice cmu_us_slt, one line after another on a thread of this voice's own. Its voices keep
// shared state, so renderings of all instances in the process take turns. A line is rendered whole:
// a cancelled handle drops it when it is done. `mainThread` must outlive the voice.
class FliteVoice final : public SystemVoice {
public:
    explicit FliteVoice(core::Scheduler& mainThread);

    core::RequestHandle render(const QString& text, std::function<void(Result)> done) override;

private:
    VoiceRenderQueue queue_;
};

} // namespace velmo::app
