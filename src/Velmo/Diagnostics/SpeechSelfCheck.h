#pragma once

#include "Services/SystemVoice.h"

#include <QString>
#include <Runtime/Expected.h>
#include <Runtime/Scheduler.h>
#include <Speech/SpeechRecognizer.h>
#include <nlohmann/json.hpp>

namespace velmo::app {

// The self-test's speech check: a sentence spoken by the system voice the interviewer speaks English
// with is fed, about ten times faster than it plays, through the recogniser as live sessions use it.
// The result is reported as heard; nothing helps the recogniser that a live session would not have.
class SpeechSelfCheck {
public:
    static inline const QString locale = QStringLiteral("en-US");
    static inline const QString expectedPhrase = QStringLiteral("rate limiter");
    static inline const QString unavailableReason = QStringLiteral("The speech recogniser is not available");

    static inline const QString voiceFailed = QStringLiteral("the system voice could not speak the sentence");

    SpeechSelfCheck(core::SpeechRecognizer& recognizer, core::Scheduler& mainThread, SystemVoice& voice);

    nlohmann::json run(const QString& sentence);

private:
    core::Expected<core::SynthesizedSpeech, QString> speak(const QString& sentence) const;
    nlohmann::json recognize(const core::SynthesizedSpeech& speech, nlohmann::json result);

    core::SpeechRecognizer& recognizer_;
    core::Scheduler& mainThread_;
    SystemVoice& voice_;
};

} // namespace velmo::app
