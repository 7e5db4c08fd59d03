#pragma once

#include "Audio/AudioBuffer.h"

namespace velmo::core::AudioLevel {

// The linear root-mean-square of channel 0 over the buffer's frames, nominally 0 to 1 (16-bit
// samples are divided by 32767, so a full negative swing reads slightly above 1). One pass, no
// allocation; safe on any thread.
float rms(const AudioBuffer& buffer);

} // namespace velmo::core::AudioLevel
