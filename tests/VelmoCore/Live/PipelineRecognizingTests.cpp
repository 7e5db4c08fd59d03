/*
 * Runs PipelineRecognizing over a real SpeechPipeline, with a scripted recogniser and virtual time
 * beneath it. One test makes the start fail in three ways and checks the text that comes back, the
 * other starts properly and follows a result and then an error through to the handlers. Both go
 * through startAndWait, because the outcome of a start arrives in a callback.
 */
#include "Live/PipelineRecognizing.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedSpeechRecognizer.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>
#include <mutex>

using namespace velmo::core;
using velmo::test::ScriptedSpeechRecognizer;
using velmo::test::VirtualTime;
using velmo::test::waitUntil;

namespace {

// Starts recognising and runs the wait until the callback has stored its result. If none comes in
// time, the failure is recorded and the return value is empty, so callers check it before looking
// inside. The optional says whether an answer came, the Expected inside says what it was.
std::optional<Expected<void, SpeechStartError>> startAndWait(PipelineRecognizing& recognizing,
                                                             VirtualTime& time,
                                                             SpeechRecognizing::UpdateHandler onUpdate = {},
                                                             SpeechRecognizing::ErrorHandler onError = {}) {
    std::optional<Expected<void, SpeechStartError>> started;
    recognizing.start(std::move(onUpdate), std::move(onError), {},
                      [&started](const Expected<void, SpeechStartError>& result) { started = result; });
    EXPECT_TRUE(waitUntil([&] { return started.has_value(); }, 5000, &time));
    return started;
}

TEST(PipelineRecognizing, AStartThatFailsGivesTheUsersText) {
    struct Case {
        const char* what;
        ScriptedSpeechRecognizer::Script script;
        QString locale;
        QString text;
    };
    ScriptedSpeechRecognizer::Script unavailable;
    unavailable.available = false;
    ScriptedSpeechRecognizer::Script broken;
    broken.sessionStartError = RecognizerError{QStringLiteral("The model could not be loaded.")};
    const std::vector<Case> cases{
        {"unsupported",
         {},
         QStringLiteral("xx-XX"),
         SpeechPipelineError::unsupportedLocale(QStringLiteral("xx-XX")).description()},
        {"unavailable", unavailable, QStringLiteral("en-US"),
         SpeechPipelineError::recognizerUnavailable().description()},
        {"recogniser's own error", broken, QStringLiteral("en-US"),
         QStringLiteral("The model could not be loaded.")},
    };
    for (const auto& c : cases) {
        // Each case gets its own clock and recogniser. They are declared before the object that
        // uses them and so are destroyed after it.
        VirtualTime time;
        ScriptedSpeechRecognizer recognizer(c.script);
        PipelineRecognizing recognizing(std::make_unique<SpeechPipeline>(c.locale, 0, recognizer, time));
        const auto started = startAndWait(recognizing, time);
        ASSERT_TRUE(started) << c.what;
        ASSERT_FALSE(started->hasValue()) << c.what;
        EXPECT_EQ(started->error().description(), c.text) << c.what;
        bool finished = false;
        // Finishing has to call back even though the start failed, otherwise a caller waiting for
        // it would hang.
        recognizing.finish([&] { finished = true; });
        time.runPending();
        EXPECT_TRUE(finished) << c.what;
    }
}

TEST(PipelineRecognizing, PassesResultsAndARunningFailureOn) {
    VirtualTime time;
    ScriptedSpeechRecognizer recognizer;
    PipelineRecognizing recognizing(
        std::make_unique<SpeechPipeline>(QStringLiteral("en-US"), 0, recognizer, time));
    // Guards both lists, so the handlers may run on a different thread from the checks.
    std::mutex mutex;
    std::vector<SpeechUpdate> updates;
    QStringList errors;
    const auto started = startAndWait(
        recognizing, time,
        [&](const SpeechUpdate& update) {
            std::lock_guard lock(mutex);
            updates.push_back(update);
        },
        [&](const RecognizerError& error) {
            std::lock_guard lock(mutex);
            errors.append(error.description());
        });
    ASSERT_TRUE(started && started->hasValue());
    // No audio has come in yet, so asking for a stretch of it gives no value.
    EXPECT_EQ(recognizing.recentAudio(0, 1), std::nullopt);
    recognizer.deliver({QStringLiteral("hello there"), true, 0.5, 1.25});
    // Ending with an error must not take back the result delivered before it. There is no wait
    // after this line, so both handlers have to be done when the call returns.
    recognizer.endResults(RecognizerError{QStringLiteral("The decoder stopped.")});
    std::lock_guard lock(mutex);
    EXPECT_EQ(updates, (std::vector<SpeechUpdate>{{QStringLiteral("hello there"), true, 0.5, 1.25}}));
    EXPECT_EQ(errors, QStringList{QStringLiteral("The decoder stopped.")});
}

} // namespace
