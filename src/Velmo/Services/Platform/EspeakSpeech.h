#pragma once

#include "Services/SystemVoice.h"

#include <QByteArray>
#include <atomic>

namespace velmo::app {

// `text` rendered by espeak-ng (22050 Hz mono 16-bit) in the voice of `language`, an espeak-ng
// voice name such as "de" or "pt-br" (the last voice set when it has none for it); nothing when
// it fails or `cancelled` was set, which stops the rendering at its next block of samples.
// Renderings in the process take turns: the library's state is global. Any thread.
SystemVoice::Result espeakSpeech(const QString& text, const QByteArray& language,
                                 const std::atomic<bool>& cancelled);

} // namespace velmo::app
