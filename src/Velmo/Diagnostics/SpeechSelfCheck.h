#pragma once

#include <QString>
#include <Runtime/Scheduler.h>
#include <Speech/SpeechRecognizer.h>
#include <nlohmann/json.hpp>

namespace velmo::app {

// The self-test's speech check: a sentence spoken by the system's speech program into a WAV file
// is fed, about ten times faster than it plays, through the recogniser as live sessions use it.
// The result is reported as heard; nothing helps the recogniser that a live session would not have.
class SpeechSelfCheck {
public:
    static inline const QString locale = QStringLiteral("en-US");
    static inline const QString expectedPhrase = QStringLiteral("rate limiter");
    static inline const QString unavailableReason = QStringLiteral("The speech recogniser is not available");

    SpeechSelfCheck(core::SpeechRecognizer& recognizer, core::Scheduler& mainThread, QString speechTool);

    // Speaks `sentence` into `wavPath`, which is removed afterwards on every path.
    nlohmann::json run(const QString& wavPath, const QString& sentence);

private:
    std::optional<QString> speak(const QString& wavPath, const QString& sentence) const;
    nlohmann::json recognize(const QString& wavPath, nlohmann::json result);

    core::SpeechRecognizer& recognizer_;
    core::Scheduler& mainThread_;
    const QString speechTool_;
};

} // namespace velmo::app
