#pragma once

#include "Diagnostics/SelfTestServices.h"

#include <QByteArray>
#include <QImage>
#include <nlohmann/json.hpp>

namespace velmo::app {

// Checks, on the user's machine, the machinery a live session depends on, and reports each
// check as one JSON object. A failing check says so in its object ("ok" false with "reason" for
// a facility that is not there, "error" for an operation that failed) and the run goes on.
// Main thread; the asynchronous checks wait on the main loop, which keeps serving the engines
// and the sound server meanwhile. Reads and writes no preference and leaves no file behind.
class SelfTest {
public:
    static inline const QString speechSentence = QStringLiteral("How would you design a rate limiter?");
    static inline const QString ocrFirstLine = QStringLiteral("Reverse a linked list in place");
    static inline const QString ocrSecondLine = QStringLiteral("Return the new head node");
    static constexpr float silenceLevel = 0.0005f;

    explicit SelfTest(SelfTestServices services);

    // The whole report; "systemAudioTap" only with `includeAudio`.
    nlohmann::json run(bool includeAudio);
    // Pretty-printed, keys sorted, one line feed after it; a report without a JSON form gives
    // the line feed alone.
    static QByteArray reportText(const nlohmann::json& report);

    static nlohmann::json appFacts();
    static nlohmann::json systemFacts();
    nlohmann::json databaseCheck() const;
    nlohmann::json modelCheck() const;
    nlohmann::json speechCheck() const;
    nlohmann::json audioDeviceCheck() const;
    nlohmann::json hotkeyCheck() const;
    nlohmann::json permissionFacts() const;
    nlohmann::json textRecognitionCheck() const;
    nlohmann::json systemAudioCheck() const;

    // The test picture: two lines of black text on white, 900 by 220.
    static QImage textRecognitionImage();

private:
    QString temporaryPath(const QString& suffix) const;

    SelfTestServices services_;
};

} // namespace velmo::app
