#pragma once

#include "Speech/TranscriptRefining.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmo::test {

// A re-transcription service that answers only when the test says so. It records every request
// and counts those that were stopped.
class ScriptedRefiner final : public core::TranscriptRefining {
public:
    struct Request {
        QByteArray wav;
        std::optional<QString> languageCode;
        std::function<void(Result)> done;
        // Cleared once answered or stopped.
        std::shared_ptr<bool> live;
    };

    core::RequestHandle transcribe(const QByteArray& wav, const std::optional<QString>& languageCode,
                                   std::function<void(Result)> done) override;
    // Answers request `index` as a service would; a stopped request still answers, as a late
    // reply would.
    void answer(std::size_t index, Result result);

    std::vector<Request> requests;
    int stopped = 0;
};

} // namespace velmo::test
