/*
 * Drives a speech pipeline through start, append, results and finish against a scripted recognizer
 * and a virtual clock, so that failures, late results and timeouts happen at chosen moments. The
 * fixture's start and finish helpers wrap the two asynchronous calls and hand back their outcomes,
 * while updates, errors and progress collect in a record guarded by a mutex. Tests feed audio
 * through append, push results with deliver and endResults, and look into the recognizer's session
 * to see what reached it. Audio is accepted only between a successful start and finish, so the
 * order of these calls matters.
 */
#include "Settings/InMemoryStore.h"
#include "Speech/SpeechPipeline.h"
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

using StartResult = Expected<void, SpeechStartError>;

// Builds 16 kHz mono int16 audio, which reaches the session sample for sample, so tests can
// compare exact values.
AudioBuffer recognizerBuffer(std::vector<qint16> samples) {
    auto buffer =
        AudioBuffer::create({16000, 1, SampleType::int16, true}, static_cast<qsizetype>(samples.size()));
    buffer->setFrameLength(static_cast<qsizetype>(samples.size()));
    std::copy(samples.begin(), samples.end(), buffer->int16Channel(0));
    return std::move(*buffer);
}

// Builds 48 kHz stereo float audio, which the pipeline has to convert before the recognizer gets
// it.
AudioBuffer captureBuffer(qsizetype frames) {
    auto buffer = AudioBuffer::create({48000, 2, SampleType::float32, true}, frames);
    buffer->setFrameLength(frames);
    // Both channels lie interleaved behind the channel 0 pointer, hence two values for each frame.
    for (qsizetype i = 0; i < frames * 2; ++i) {
        buffer->floatChannel(0)[i] = 0.25f;
    }
    return std::move(*buffer);
}

// Collects what a pipeline reports, from whatever thread.
struct Reports {
    // Held by the fixture's callbacks and by the two methods below while they touch the vectors,
    // since a callback may run on another thread.
    std::mutex mutex;
    std::vector<SpeechUpdate> updates;
    std::vector<RecognizerError> errors;
    std::vector<double> progress;

    // Swaps in an empty vector, so a second call returns just the updates that came after the
    // first.
    std::vector<SpeechUpdate> takeUpdates() {
        std::lock_guard lock(mutex);
        return std::exchange(updates, {});
    }
    std::size_t errorCount() {
        std::lock_guard lock(mutex);
        return errors.size();
    }
};

// Pipelines are locals of the test bodies, so they are destroyed before the clock and the reports
// their callbacks refer to.
class SpeechPipelineTest : public testing::Test {
protected:
    // Starts the pipeline and waits for its completion. The outer optional stays empty if no
    // completion came; the inner result tells success from failure. A caller's own onProgress
    // replaces the recording one, so reports.progress then stays empty.
    std::optional<StartResult> start(SpeechPipeline& pipeline,
                                     std::function<void(double)> onProgress = nullptr) {
        std::optional<StartResult> result;
        pipeline.start([this](const SpeechUpdate& update) {
                std::lock_guard lock(reports.mutex);
                reports.updates.push_back(update);
            },
            [this](const RecognizerError& error) {
                std::lock_guard lock(reports.mutex);
                reports.errors.push_back(error);
            },
            onProgress ? std::move(onProgress)
                       : [this](double fraction) {
                             std::lock_guard lock(reports.mutex);
                             reports.progress.push_back(fraction);
                         },
            [&result](const StartResult& outcome) { result = outcome; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 5000, &time));
        return result;
    }

    // Runs pending work without advancing the clock, so true means that finishing did not have to
    // wait for its timeout.
    bool finish(SpeechPipeline& pipeline) {
        bool finished = false;
        pipeline.finish([&finished] { finished = true; });
        time.runPending();
        return finished;
    }

    VirtualTime time;
    Reports reports;
};

TEST_F(SpeechPipelineTest, StartsInOrderForTheEquivalentLocaleThenConvertsAndFeedsAudio) {
    ScriptedSpeechRecognizer recognizer;
    SpeechPipeline pipeline(QStringLiteral("en-GB"), 0, recognizer, time);
    EXPECT_EQ(pipeline.locale(), QStringLiteral("en-GB"));

    auto result = start(pipeline);
    ASSERT_TRUE(result && result->hasValue());
    // The requested en-GB is resolved to en-US once, and the later steps use the resolved
    // identifier, although locale() still returns the requested one.
    EXPECT_EQ(recognizer.calls(),
              (QStringList{"isAvailable", "supportedLocale:en-GB", "installationRequest:en-US",
                           "audioFormat:en-US", "startSession:en-US"}));

    pipeline.append(recognizerBuffer({1, 2, 3, -4}));
    // 4800 frames at 48 kHz last 0.1 s, which makes 1600 samples at 16 kHz.
    pipeline.append(captureBuffer(4800));
    auto session = recognizer.session();
    std::lock_guard lock(session->mutex);
    // The count is a range because a resampler may hold back samples until more input comes. The
    // four samples fed first must come through unchanged and ahead of the converted ones.
    ASSERT_GE(session->samples.size(), 4u + 1000u);
    EXPECT_EQ(std::vector<qint16>(session->samples.begin(), session->samples.begin() + 4),
              (std::vector<qint16>{1, 2, 3, -4}));
    EXPECT_LE(session->samples.size(), 4u + 1600u);
    EXPECT_TRUE(reports.progress.empty());
}

TEST_F(SpeechPipelineTest, StartFailuresAreReportedAndLeaveThePipelineIdle) {
    const RecognizerError platformError{QStringLiteral("platform says no")};
    struct Case {
        const char* name;
        std::function<void(ScriptedSpeechRecognizer::Script&)> script;
        QString locale;
        SpeechStartError expected;
        QString description;
    };
    // Each case breaks one step of the start, in the order in which the steps run, and expects
    // both the error value and the text shown for it.
    const std::vector<Case> cases{
        {"unavailable",
         [](auto& s) { s.available = false; },
         "en-US",
         {SpeechPipelineError::recognizerUnavailable()},
         "On-device transcription is not available on this computer."},
        {"unsupported",
         [](auto&) {},
         "de-DE",
         {SpeechPipelineError::unsupportedLocale("de-DE")},
         "On-device transcription does not support the language \"de-DE\"."},
        {"installation request",
         [&](auto& s) { s.installationRequestError = platformError; },
         "en-US",
         {platformError},
         "platform says no"},
        {"download",
         [](auto& s) {
             // With no model installed the start has to install one, which is what brings the
             // installation error into play.
             s.installed.clear();
             s.installationError = RecognizerError{"disk full"};
         },
         "en-US",
         {SpeechPipelineError::modelDownloadFailed("disk full")},
         "The transcription model could not be installed: disk full"},
        {"format",
         [](auto& s) { s.format.reset(); },
         "en-US",
         {SpeechPipelineError::noCompatibleAudioFormat()},
         "The transcription model did not report a usable audio format."},
        {"session",
         [&](auto& s) { s.sessionStartError = platformError; },
         "en-US",
         {platformError},
         "platform says no"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ScriptedSpeechRecognizer::Script script;
        testCase.script(script);
        ScriptedSpeechRecognizer recognizer(script);
        // The history of 90 matters here: with 0 the recentAudio check below would pass even if
        // the audio had been accepted.
        SpeechPipeline pipeline(testCase.locale, 90, recognizer, time);

        auto result = start(pipeline);
        // The completion must have come, and it must carry an error; a missing completion would
        // fail here as well.
        ASSERT_TRUE(result && !result->hasValue());
        EXPECT_EQ(result->error(), testCase.expected);
        EXPECT_EQ(result->error().description(), testCase.description);

        pipeline.append(recognizerBuffer({1, 2, 3}));
        EXPECT_FALSE(pipeline.recentAudio(0, 1));
        EXPECT_EQ(recognizer.session(), nullptr);
        EXPECT_TRUE(finish(pipeline)) << "no wait for results that cannot come";
        // A failed start is told through the completion alone and does not reach onError too.
        EXPECT_EQ(reports.errorCount(), 0u);
    }
}

TEST_F(SpeechPipelineTest, ReportsInstallationProgressOnlyWhenAModelIsInstalled) {
    ScriptedSpeechRecognizer::Script script;
    // Without an installed model the start goes through an installation, whose fractions must
    // arrive in order and unchanged.
    script.installed.clear();
    script.installationProgress = {0.25, 0.5, 1.0};
    ScriptedSpeechRecognizer installing(script);
    SpeechPipeline pipeline(QStringLiteral("en-US"), 0, installing, time);
    ASSERT_TRUE(start(pipeline)->hasValue());
    EXPECT_EQ(reports.progress, (std::vector<double>{0.25, 0.5, 1.0}));
}

// Each append carries its own sample value, so the session's content shows which call got through:
// 1 before the start, 2 during it, 3 while running and 4 after finish.
TEST_F(SpeechPipelineTest, AppendOutsideTheRunningStateDoesNothing) {
    ScriptedSpeechRecognizer::Script script;
    script.installed.clear();
    // A single progress step calls the callback once, which gives the test its moment to append in
    // the middle of the start.
    script.installationProgress = {0.5};
    ScriptedSpeechRecognizer recognizer(script);
    SpeechPipeline pipeline(QStringLiteral("en-US"), 90, recognizer, time);

    pipeline.append(recognizerBuffer({1, 1}));
    // While the model installs, on the starting thread.
    ASSERT_TRUE(start(pipeline, [&](double) { pipeline.append(recognizerBuffer({2, 2})); })->hasValue());
    auto session = recognizer.session();
    // The buffers with 1 and 2 were dropped, not queued until the session was ready.
    EXPECT_EQ(session->buffersFed, 0);

    pipeline.append(recognizerBuffer({3, 3}));
    EXPECT_EQ(session->buffersFed, 1);
    // The clip exists although just two samples are stored and a whole second is asked for: a
    // range that reaches past the end is still served.
    EXPECT_TRUE(pipeline.recentAudio(0, 1));

    ASSERT_TRUE(finish(pipeline));
    pipeline.append(recognizerBuffer({4, 4}));
    EXPECT_EQ(session->buffersFed, 1);
    EXPECT_EQ(session->samples, (std::vector<qint16>{3, 3}));
    // Finishing also gives up the history, so the clip that was available above is gone.
    EXPECT_FALSE(pipeline.recentAudio(0, 1));
}

// Seven results go in and four updates come out. Text is trimmed, blank volatile results are
// dropped, and a blank final passes only when it has a volatile line to clear.
TEST_F(SpeechPipelineTest, TurnsResultsIntoUpdates) {
    ScriptedSpeechRecognizer recognizer;
    SpeechPipeline pipeline(QStringLiteral("en-US"), 0, recognizer, time);
    ASSERT_TRUE(start(pipeline)->hasValue());
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    recognizer.deliver({" \n hello there\t", false, 0.5, 1.25});
    // A blank volatile result does not clear the line shown before it.
    recognizer.deliver({"   ", false, 0.5, 1.5});
    // Times that are not finite become 0, so nan and inf arrive as 0 and 0.
    recognizer.deliver({"hello there", true, nan, inf});
    // An empty final without a volatile line before it has nothing to clear.
    recognizer.deliver({"", true, 2, 3});
    recognizer.deliver({"uh", false, 4, 4.5});
    // The utterance turned out empty: its volatile line must not stay.
    recognizer.deliver({" ", true, 4, 5});
    // The blank final before this one already cleared the line, so a second clearing update must
    // not follow.
    recognizer.deliver({"", true, 6, 7});

    EXPECT_EQ(reports.takeUpdates(), (std::vector<SpeechUpdate>{{"hello there", false, 0.5, 1.25},
                                                                {"hello there", true, 0, 0},
                                                                {"uh", false, 4, 4.5},
                                                                {"", true, 4, 5}}));
}

TEST_F(SpeechPipelineTest, AResultsFailureReachesOnErrorOnceAndEndsTheUpdates) {
    ScriptedSpeechRecognizer recognizer;
    SpeechPipeline pipeline(QStringLiteral("en-US"), 0, recognizer, time);
    ASSERT_TRUE(start(pipeline)->hasValue());

    recognizer.deliver({"one", false, 0, 1});
    // The first end of the results is final: the result and the second error that follow are both
    // dropped, which leaves one update and one error.
    recognizer.endResults(RecognizerError{"decoder broke"});
    recognizer.deliver({"two", false, 0, 2});
    recognizer.endResults(RecognizerError{"again"});

    EXPECT_EQ(reports.takeUpdates().size(), 1u);
    ASSERT_EQ(reports.errorCount(), 1u);
    EXPECT_EQ(reports.errors[0], RecognizerError{"decoder broke"});
    // The results have already ended, so finishing has nothing to wait for.
    EXPECT_TRUE(finish(pipeline));
}

TEST_F(SpeechPipelineTest, FinishDeliversTheLastResultsAndStopsTheSession) {
    ScriptedSpeechRecognizer::Script script;
    // These results come once the input has ended, so they reach the reports only if finish keeps
    // listening after it stops the audio.
    script.resultsAtEnd = std::vector<RecognitionResult>{{"last words", true, 1, 2}};
    ScriptedSpeechRecognizer recognizer(script);
    SpeechPipeline pipeline(QStringLiteral("en-US"), 0, recognizer, time);
    ASSERT_TRUE(start(pipeline)->hasValue());

    EXPECT_TRUE(finish(pipeline));
    EXPECT_EQ(reports.takeUpdates(), (std::vector<SpeechUpdate>{{"last words", true, 1, 2}}));
    auto session = recognizer.session();
    EXPECT_TRUE(session->inputEnded);
    EXPECT_TRUE(session->destroyed);
    // A timeout timer left behind would fire after the pipeline had finished.
    EXPECT_EQ(time.pendingTimerCount(), 0u);
}

TEST_F(SpeechPipelineTest, FinishGivesUpAfterTwoSecondsAndDropsLateResults) {
    ScriptedSpeechRecognizer::Script script;
    // With no results set for the end, the recognizer does not end them by itself and finish has
    // to run into its timeout.
    script.resultsAtEnd.reset();
    ScriptedSpeechRecognizer recognizer(script);
    SpeechPipeline pipeline(QStringLiteral("en-US"), 0, recognizer, time);
    ASSERT_TRUE(start(pipeline)->hasValue());

    bool finished = false;
    pipeline.finish([&finished] { finished = true; });
    // Results that come while finish is waiting still count.
    recognizer.deliver({"still in time", true, 0, 1});
    // 1.99 s is just short of the limit, and the next 0.01 s reaches the two seconds exactly.
    time.advance(1.99);
    EXPECT_FALSE(finished);
    time.advance(0.01);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(recognizer.session()->destroyed);

    // After the timeout neither a result nor an error may reach the callbacks, since the caller
    // has been told that the pipeline is done.
    recognizer.deliver({"too late", true, 1, 2});
    recognizer.endResults(RecognizerError{"cancelled"});
    EXPECT_EQ(reports.takeUpdates(), (std::vector<SpeechUpdate>{{"still in time", true, 0, 1}}));
    EXPECT_EQ(reports.errorCount(), 0u);
}

TEST_F(SpeechPipelineTest, EachRecognizerStartsFromTheCepstralMeanTheDevicesLastOneEndedWith) {
    // Whether the last results come, or finishing gives up on them.
    for (const bool resultsEnd : {true, false}) {
        SCOPED_TRACE(resultsEnd);
        ScriptedSpeechRecognizer::Script script;
        if (!resultsEnd) {
            script.resultsAtEnd.reset();
        }
        ScriptedSpeechRecognizer recognizer(script);
        // Advances the clock by the whole timeout, so one helper serves both runs. The fixture's
        // finish would return false when the results do not end.
        const auto finishWithin = [this](SpeechPipeline& pipeline) {
            bool finished = false;
            pipeline.finish([&finished] { finished = true; });
            time.advance(SpeechPipeline::finishTimeout);
            return finished;
        };
        auto store = std::make_shared<InMemoryStore>();
        const CepstralMeanMemory microphone(store, QStringLiteral("mic"));
        // The value is written through a temporary copy because microphone is const. Both share
        // the store and the name, so microphone and the pipelines given it see the value.
        CepstralMeanMemory(microphone).remember({1, 2, 3});

        SpeechPipeline first(QStringLiteral("en-US"), 0, recognizer, time, microphone);
        ASSERT_TRUE(start(first)->hasValue());
        auto session = recognizer.session();
        // The stored mean is handed to the session when it starts.
        EXPECT_EQ(session->startCepstralMean, (std::vector<float>{1, 2, 3}));
        {
            std::lock_guard lock(session->mutex);
            // Stands for what the recognizer has learned by the end. The pipeline must read it
            // from the session and store it while finishing, also when it gives up on the results.
            session->cepstralMean = {4, 5, 6};
        }
        ASSERT_TRUE(finishWithin(first));
        EXPECT_EQ(microphone.estimate(), (std::vector<float>{4, 5, 6}));

        SpeechPipeline second(QStringLiteral("en-US"), 0, recognizer, time, microphone);
        ASSERT_TRUE(start(second)->hasValue());
        // The second pipeline shares nothing with the first but the memory, so this value must
        // have come through the store.
        EXPECT_EQ(recognizer.session()->startCepstralMean, (std::vector<float>{4, 5, 6}));
        EXPECT_TRUE(finishWithin(second));
        // The session reported nothing of its own: what the device had stays.
        EXPECT_EQ(microphone.estimate(), (std::vector<float>{4, 5, 6}));

        // The same store under another name starts empty, so one device's mean does not leak into
        // another's. A pipeline given no memory starts empty too.
        SpeechPipeline otherDevice(QStringLiteral("en-US"), 0, recognizer, time,
                                   CepstralMeanMemory(store, QStringLiteral("system")));
        ASSERT_TRUE(start(otherDevice)->hasValue());
        EXPECT_TRUE(recognizer.session()->startCepstralMean.empty());
        SpeechPipeline withoutDevice(QStringLiteral("en-US"), 0, recognizer, time);
        ASSERT_TRUE(start(withoutDevice)->hasValue());
        EXPECT_TRUE(recognizer.session()->startCepstralMean.empty());
        EXPECT_TRUE(finishWithin(otherDevice));
        EXPECT_TRUE(finishWithin(withoutDevice));
    }
}

TEST_F(SpeechPipelineTest, FinishOfAPipelineNeverStartedReturnsAtOnce) {
    ScriptedSpeechRecognizer recognizer;
    SpeechPipeline pipeline(QStringLiteral("en-US"), 0, recognizer, time);
    EXPECT_TRUE(finish(pipeline));
    // Finishing must not touch the recognizer when there was no start.
    EXPECT_TRUE(recognizer.calls().isEmpty());
}

TEST_F(SpeechPipelineTest, KeepsConvertedAudioOnlyWithAHistory) {
    ScriptedSpeechRecognizer recognizer;
    // The two pipelines get the same audio and differ only in the history argument: 0 keeps
    // nothing, 90 keeps the converted samples.
    SpeechPipeline without(QStringLiteral("en-US"), 0, recognizer, time);
    SpeechPipeline with(QStringLiteral("en-US"), 90, recognizer, time);
    ASSERT_TRUE(start(without)->hasValue());
    ASSERT_TRUE(start(with)->hasValue());

    std::vector<qint16> second(16000);
    for (std::size_t i = 0; i < second.size(); ++i) {
        // Each value is the millisecond within its second, from 0 to 999, so a sample tells its
        // own position.
        second[i] = static_cast<qint16>(i / 16);
    }
    for (int i = 0; i < 3; ++i) {
        without.append(recognizerBuffer(second));
        with.append(recognizerBuffer(second));
    }
    EXPECT_FALSE(without.recentAudio(0, 3));
    // The clip starts at 1.5 × 16000 = sample 24000, which is index 8000 of the second buffer. Its
    // value is 8000 / 16 = 500, or 0x01f4, stored low byte first as f4 01.
    const auto clip = with.recentAudio(1.5, 2.5);
    ASSERT_TRUE(clip);
    // 44 header bytes come before one second of 16000 samples at two bytes each, 32044 bytes in
    // total.
    ASSERT_EQ(clip->size(), 44 + 16000 * 2);
    EXPECT_EQ(clip->mid(44, 2), QByteArray("\xf4\x01", 2)) << "sample 24000 is the 8000th of its second";
    // Three seconds were fed, so a range that begins at 3 holds no audio and yields no clip.
    EXPECT_FALSE(with.recentAudio(3, 4));
}

TEST_F(SpeechPipelineTest, ListsTheRecognizersLocalesUnchanged) {
    ScriptedSpeechRecognizer::Script script;
    // The two lists differ so that mixing them up would show.
    script.supported = {"en-US", "fr-FR"};
    script.installed = {"fr-FR"};
    ScriptedSpeechRecognizer recognizer(script);
    EXPECT_EQ(SpeechPipeline::supportedLocales(recognizer), (QStringList{"en-US", "fr-FR"}));
    EXPECT_EQ(SpeechPipeline::installedLocales(recognizer), (QStringList{"fr-FR"}));
}

TEST_F(SpeechPipelineTest, NoCompletionRunsAfterThePipelineIsGone) {
    ScriptedSpeechRecognizer recognizer;
    bool completed = false;
    {
        SpeechPipeline pipeline(QStringLiteral("en-US"), 0, recognizer, time);
        // The error and progress callbacks are left null, which start has to accept.
        pipeline.start([](const SpeechUpdate&) {}, nullptr, nullptr,
                       [&](const StartResult&) { completed = true; });
    }
    // Any completion still queued gets its chance to run here, after the pipeline is gone; it
    // would refer to a destroyed object.
    time.runPending();
    EXPECT_FALSE(completed);
    // Destroying the pipeline ends the session even though finish was not called.
    EXPECT_TRUE(recognizer.session()->destroyed);
}

} // namespace
