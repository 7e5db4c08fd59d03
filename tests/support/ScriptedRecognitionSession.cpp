/*
 * Records the audio fed to a session and plays back scripted results when the input ends. The
 * state is shared, so it can be read after the session is gone, and its mutex guards each access.
 */
#include "support/ScriptedRecognitionSession.h"

namespace velmo::test {

ScriptedRecognitionSession::ScriptedRecognitionSession(std::shared_ptr<State> state)
    : state_(std::move(state)) {}

ScriptedRecognitionSession::~ScriptedRecognitionSession() {
    std::lock_guard lock(state_->mutex);
    state_->destroyed = true;
    state_->callbacks = {};
}

void ScriptedRecognitionSession::feed(core::AudioBuffer buffer) {
    std::lock_guard lock(state_->mutex);
    const qint16* samples = buffer.int16Channel(0);
    // A buffer without 16-bit samples adds none but still counts as fed.
    for (qsizetype i = 0; samples && i < buffer.frameLength(); ++i) {
        state_->samples.push_back(samples[i * buffer.stride()]);
    }
    ++state_->buffersFed;
}

void ScriptedRecognitionSession::endInput() {
    core::RecognitionCallbacks callbacks;
    std::vector<core::RecognitionResult> results;
    {
        std::lock_guard lock(state_->mutex);
        state_->inputEnded = true;
        if (!state_->resultsAtEnd) {
            return;
        }
        // Copied so that the callbacks run without the lock; one that calls back into the session
        // would otherwise deadlock on the mutex.
        callbacks = state_->callbacks;
        results = *state_->resultsAtEnd;
    }
    for (const auto& result : results) {
        callbacks.onResult(result);
    }
    callbacks.onEnd(std::nullopt);
}

std::vector<float> ScriptedRecognitionSession::cepstralMean() const {
    std::lock_guard lock(state_->mutex);
    return state_->cepstralMean;
}

} // namespace velmo::test
