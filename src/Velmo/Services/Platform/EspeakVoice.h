#pragma once

#include "Services/Platform/VoiceRenderQueue.h"
#include "Services/SystemVoice.h"

namespace velmo::app {

// The system voice for languages other than English: espeak-ng renders each line into memory
// (22050 Hz mono 16-bit) in the voice of `language` (a BCP 47 name such as "de" or "pt-BR"; espeak-ng's
// default voice when it has none for it), one line after another on a thread of this voice's own.
// espeak-ng keeps global state, so renderings of all instances in the process take turns.
// Cancelling a handle stops its rendering at the next block of samples. `mainThread` must outlive
// the voice.
class EspeakVoice final : public SystemVoice {
public:
    EspeakVoice(core::Scheduler& mainThread, QString language);

    core::RequestHandle render(const QString& text, std::function<void(Result)> done) override;

private:
    const QString language_;
    // Last: its thread ends before the language goes.
    VoiceRenderQueue queue_;
};

} // namespace velmo::app
