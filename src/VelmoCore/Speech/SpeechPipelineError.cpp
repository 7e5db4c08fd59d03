/*
 * Builds the user's sentence for each kind of start failure, adding the payload for the two kinds
 * that carry one.
 */
#include "Speech/SpeechPipelineError.h"

namespace velmo::core {

QString SpeechPipelineError::description() const {
    switch (kind) {
    case Kind::unsupportedLocale:
        return QStringLiteral("On-device transcription does not support the language \"") + payload +
               QStringLiteral("\".");
    case Kind::modelDownloadFailed:
        return QStringLiteral("The transcription model could not be installed: ") + payload;
    case Kind::recognizerUnavailable:
        return QStringLiteral("On-device transcription is not available on this computer.");
    case Kind::noCompatibleAudioFormat:
        return QStringLiteral("The transcription model did not report a usable audio format.");
    }
    // Reached only when `kind` holds none of the enumerators; without a default label, compilers
    // can warn about an unhandled new one.
    return {};
}

} // namespace velmo::core
