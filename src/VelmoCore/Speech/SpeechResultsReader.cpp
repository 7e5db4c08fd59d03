/*
 * Filters a session's results into updates until the first `end` or `cancel` sets `ended_`, which
 * closes the reader for good and releases the action stored by `whenEnded`.
 */
#include "Speech/SpeechResultsReader.h"

#include "Text/TextRules.h"

#include <cmath>

namespace velmo::core {

namespace {

double finiteOrZero(double seconds) {
    return std::isfinite(seconds) ? seconds : 0;
}

} // namespace

SpeechResultsReader::SpeechResultsReader(std::function<void(const SpeechUpdate&)> onUpdate,
                                         std::function<void(const RecognizerError&)> onError)
    : onUpdate_(std::move(onUpdate)), onError_(std::move(onError)) {}

RecognitionCallbacks SpeechResultsReader::callbacks() {
    // Needs the reader to be owned by a shared pointer already.
    auto self = shared_from_this();
    return {[self](const RecognitionResult& result) { self->receive(result); },
            [self](const std::optional<RecognizerError>& error) { self->end(error); }};
}

void SpeechResultsReader::receive(const RecognitionResult& result) {
    std::lock_guard lock(mutex_);
    if (ended_) {
        return;
    }
    const QString text = text::trimmed(result.text);
    // After a partial "hello", a blank final trims to empty but still passes; a second blank final
    // is dropped, since the first cleared `volatileShown_`.
    if (text.isEmpty() && !(result.isFinal && volatileShown_)) {
        return;
    }
    volatileShown_ = !result.isFinal;
    if (onUpdate_) {
        onUpdate_(SpeechUpdate{text, result.isFinal, finiteOrZero(result.start), finiteOrZero(result.end)});
    }
}

void SpeechResultsReader::end(const std::optional<RecognizerError>& error) {
    std::function<void()> action;
    {
        std::lock_guard lock(mutex_);
        if (ended_) {
            return;
        }
        ended_ = true;
        if (error && onError_) {
            onError_(*error);
        }
        // Taken under the lock but run after it, so the action can call the reader again without
        // deadlock.
        action = std::move(endedAction_);
    }
    if (action) {
        action();
    }
}

void SpeechResultsReader::cancel() {
    std::function<void()> action;
    {
        std::lock_guard lock(mutex_);
        if (ended_) {
            return;
        }
        ended_ = true;
        action = std::move(endedAction_);
    }
    if (action) {
        action();
    }
}

void SpeechResultsReader::whenEnded(std::function<void()> action) {
    {
        std::lock_guard lock(mutex_);
        // Checking and storing under one lock keeps an end from slipping between them and leaving
        // the action unrun.
        if (!ended_) {
            endedAction_ = std::move(action);
            return;
        }
    }
    action();
}

} // namespace velmo::core
