/*
 * Plays one spoken sentence and follows it to a transcript segment, checking speaker, text and
 * times. Tap buffers go straight into the pipeline from the sound-server thread, while speech
 * updates are posted to the scheduler before they reach the assembler. The order matters: the
 * recognizer is ready first, then the tap delivers, and only then does playback begin, so no word
 * is lost.
 */
#include "Audio/SystemAudioTap.h"
#include "CaptureTestTools.h"
#include "PrivateSoundServer.h"
#include "Runtime/EventLoopScheduler.h"
#include "Speech/Platform/PocketSphinxRecognizer.h"
#include "Speech/SpeechPipeline.h"
#include "Transcript/TranscriptAssembler.h"
#include "support/EventLoopWait.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmo::core;
using namespace capture_test;
using velmo::test::waitUntil;

namespace {

// Seconds since the epoch, the scale on which the segment's times are compared with the playback
// times.
double wallNow() {
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// The other side's road: what the computer plays, through the system-audio tap, the speech
// pipeline (with a grammar, since synthetic speech defeats the general language model) and the
// transcript assembler, on a sound server of the test's own so that no other test's sound mixes in.
TEST(SystemAudioTranscript, SpeechPlayedIntoTheDefaultSinkBecomesASegmentOfTheOtherSide) {
    QTemporaryDir dir;
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    const QString address = server.address();
    const QString sentence = QStringLiteral("please open the window");
    const QString clip = speechFile(dir.path(), QStringLiteral("them"), sentence);
    QFile grammar(dir.filePath(QStringLiteral("commands.gram")));
    ASSERT_TRUE(grammar.open(QIODevice::WriteOnly));
    // The sentence must stand here word for word, since the recognizer can only return what the
    // grammar allows. The second command leaves it a wrong choice, so a match means something.
    grammar.write("#JSGF V1.0;\ngrammar commands;\npublic <command> = please open the window | turn off the "
                  "lights;\n");
    grammar.close();

    EventLoopScheduler scheduler;
    PocketSphinxRecognizer recognizer(PocketSphinxModelDirectory::system(), grammar.fileName());
    SpeechPipeline pipeline(QStringLiteral("en-US"), 0, recognizer, scheduler);
    TranscriptAssembler assembler(QStringLiteral("session"));
    std::optional<TranscriptSegment> committed;
    std::atomic<double> streamStart = 0;
    std::optional<Expected<void, SpeechStartError>> started;
    pipeline.start(
        [&](const SpeechUpdate& update) {
            // The update is copied because the posted work runs after this callback has returned.
            scheduler.post([&, update] {
                const auto outcome = assembler.apply(update, Speaker::them, streamStart);
                // Only the first segment is kept; later ones do not replace it.
                if (outcome.segment && !committed) {
                    committed = outcome.segment;
                }
            });
        },
        [](const RecognizerError& error) { ADD_FAILURE() << error.description().toStdString(); }, nullptr,
        [&](const auto& result) { started = result; });
    ASSERT_TRUE(waitUntil([&] { return started.has_value(); }, 20000));
    ASSERT_TRUE(started->hasValue());

    PulseContext::Options options;
    options.server = address;
    PulseContext context(options);
    SystemAudioTap tap(context, scheduler, true);
    ASSERT_TRUE(tap.start([&](const AudioBuffer& buffer) {
        // 0 means that no buffer has come yet. The arrival of the first one fixes the wall time to
        // which the assembler relates the speech times.
        if (streamStart == 0) {
            streamStart = wallNow();
        }
        pipeline.append(buffer);
    }));
    // Buffers arrive even before anything is played, so the stream's start is known before the
    // clip begins.
    ASSERT_TRUE(waitUntil([&] { return streamStart != 0; }, 15000));

    const double playedFrom = wallNow();
    double playedTo = 0;
    {
        Player player(address, QStringLiteral("spk"), clip);
        ASSERT_TRUE(waitUntil([&] { return player.isFinished(); }, 20000));
        playedTo = wallNow();
    }
    // Waited for while the tap still runs, so the segment has to be committed from the sound after
    // the sentence, not by the finish below.
    EXPECT_TRUE(waitUntil([&] { return committed.has_value(); }, 30000));
    tap.stop();
    bool finished = false;
    pipeline.finish([&] { finished = true; });
    EXPECT_TRUE(waitUntil([&] { return finished; }, 10000));

    ASSERT_TRUE(committed);
    EXPECT_EQ(committed->speaker, Speaker::them);
    EXPECT_EQ(committed->text, sentence);
    EXPECT_LT(committed->startedAt, committed->endedAt);
    // The margins allow for buffering and for speech boundaries that are not found to the exact
    // moment.
    EXPECT_GE(committed->startedAt, playedFrom - 0.3);
    EXPECT_LE(committed->endedAt, playedTo + 0.5);
}

} // namespace
