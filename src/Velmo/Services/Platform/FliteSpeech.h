#pragma once

#include "Services/SystemVoice.h"

#include <atomic>

namespace velmo::app {

// `text` rendered by flite in its US English voice cmu_us_slt (16 kHz mono 16-bit); nothing when
// it fails or `cancelled` is set before it starts. Renderings in the process take turns: the
// library's voices keep shared state. Any thread.
SystemVoice::Result fliteSpeech(const QString& text, const std::atomic<bool>& cancelled);

} // namespace velmo::app
