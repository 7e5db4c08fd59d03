#pragma once

#include "Speech/RecognitionCallbacks.h"
#include "Speech/RecognizerError.h"
#include "Speech/SpeechUpdate.h"

#include <functional>
#include <memory>
#include <mutex>

namespace velmo::core {

// Turns a recognition session's results into speech updates for a pipeline's owner: texts
// trimmed, empty ones skipped, times that are not finite read as 0. An error that ends the
// results reaches `onError` once, and nothing follows it. Once cancelled it drops everything
// silently.
//
// An utterance whose final text is empty still ends with a final update (an empty one) when a
// volatile update of it was delivered, so that its volatile line does not stay on screen; the
// transcript assembler removes the line on an empty final.
//
// Threads: results arrive on the session's thread; `cancel` and `whenEnded` come from the owner.
// Deliveries run under the reader's lock, so after `cancel` returns no update or error follows.
class SpeechResultsReader : public std::enable_shared_from_this<SpeechResultsReader> {
public:
    SpeechResultsReader(std::function<void(const SpeechUpdate&)> onUpdate,
                        std::function<void(const RecognizerError&)> onError);

    // Callbacks for a session, holding this reader alive.
    RecognitionCallbacks callbacks();

    void receive(const RecognitionResult& result);
    void end(const std::optional<RecognizerError>& error);
    void cancel();

    // Runs `action` once the results have ended or the reader was cancelled: at once when that has
    // already happened, else on the thread that ends them.
    void whenEnded(std::function<void()> action);

private:
    std::function<void(const SpeechUpdate&)> onUpdate_;
    std::function<void(const RecognizerError&)> onError_;

    std::mutex mutex_;
    bool ended_ = false;
    bool volatileShown_ = false;
    std::function<void()> endedAction_;
};

} // namespace velmo::core
