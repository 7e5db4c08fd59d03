#pragma once

#include "Audio/AudioFormat.h"

#include <optional>
#include <pulse/sample.h>

namespace velmo::core::PulseSampleSpec {

// The sound server's sample spec for interleaved audio in `format` (the server only streams
// interleaved samples). Nothing for planar or invalid formats.
std::optional<pa_sample_spec> from(const AudioFormat& format);

// The format in which a recorder takes audio from a device of spec `spec`: its rate and channels,
// 16-bit when the device is 16-bit, else float (the server converts every other sample type).
// Nothing when the spec has no rate or no channel.
std::optional<AudioFormat> captureFormat(const pa_sample_spec& spec);

} // namespace velmo::core::PulseSampleSpec
