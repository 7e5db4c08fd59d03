#pragma once

#include "Net/CloudRequest.h"
#include "Net/RequestHandle.h"
#include "Runtime/Expected.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace velmo::core {

// What the live session asks for a better transcription of one committed segment's audio.
// Called on the main thread; `done` runs later on the main thread, exactly once, unless the handle
// is dropped or cancelled first.
class TranscriptRefining {
public:
    using Result = Expected<QString, CloudRequest::Failure>;

    virtual ~TranscriptRefining() = default;

    // `wav` is one WAV clip; `languageCode` the ISO 639 language of the speech, when known.
    [[nodiscard]] virtual RequestHandle transcribe(const QByteArray& wav,
                                                   const std::optional<QString>& languageCode,
                                                   std::function<void(Result)> done) = 0;
};

} // namespace velmo::core
