#pragma once

#include "AI/CloudSpeechError.h"
#include "Runtime/Expected.h"
#include "Runtime/Timer.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace velmo::core {

// Transcribes one WAV clip again with a cloud service. Called on the main thread; `done` runs
// once on the main thread, never inside the call. Destroying or cancelling the handle stops the
// request and drops the report.
class TranscriptRefining {
public:
    using Result = Expected<QString, CloudSpeechError>;

    virtual ~TranscriptRefining() = default;

    // `languageCode` is a language such as "en"; none lets the service decide.
    [[nodiscard]] virtual Timer transcribe(const QByteArray& wav, const std::optional<QString>& languageCode,
                                           std::function<void(Result)> done) = 0;
};

} // namespace velmo::core
