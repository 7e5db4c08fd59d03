#pragma once

#include <QString>

namespace velmo::core {

// Why a speech pipeline could not start, with the sentence shown to the user.
struct SpeechPipelineError {
    enum class Kind {
        unsupportedLocale,
        modelDownloadFailed,
        recognizerUnavailable,
        noCompatibleAudioFormat
    };

    Kind kind = Kind::recognizerUnavailable;
    // The locale identifier asked for (unsupportedLocale) or the failure's message
    // (modelDownloadFailed); empty otherwise.
    QString payload;

    static SpeechPipelineError unsupportedLocale(QString identifier) {
        return {Kind::unsupportedLocale, std::move(identifier)};
    }
    static SpeechPipelineError modelDownloadFailed(QString message) {
        return {Kind::modelDownloadFailed, std::move(message)};
    }
    static SpeechPipelineError recognizerUnavailable() { return {Kind::recognizerUnavailable, {}}; }
    static SpeechPipelineError noCompatibleAudioFormat() { return {Kind::noCompatibleAudioFormat, {}}; }

    QString description() const;

    bool operator==(const SpeechPipelineError&) const = default;
};

} // namespace velmo::core
