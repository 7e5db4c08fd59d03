#pragma once

#include "Speech/RecognitionCallbacks.h"
#include "Speech/RecognitionSession.h"

#include <QtGlobal>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace velmo::test {

// The session of a ScriptedSpeechRecognizer. The test drives its results through the recogniser;
// this only records what the pipeline does to it.
class ScriptedRecognitionSession final : public core::RecognitionSession {
public:
    struct State {
        std::mutex mutex;
        core::RecognitionCallbacks callbacks;
        std::vector<qint16> samples;
        int buffersFed = 0;
        bool inputEnded = false;
        bool destroyed = false;
        // Given at `endInput`, before the results end; nothing: the results never end on their own.
        std::optional<std::vector<core::RecognitionResult>> resultsAtEnd;
        // The estimate the session started from, and the one it reports.
        std::vector<float> startCepstralMean;
        std::vector<float> cepstralMean;
    };

    explicit ScriptedRecognitionSession(std::shared_ptr<State> state);
    ~ScriptedRecognitionSession() override;

    void feed(core::AudioBuffer buffer) override;
    void endInput() override;
    std::vector<float> cepstralMean() const override;

private:
    std::shared_ptr<State> state_;
};

} // namespace velmo::test
