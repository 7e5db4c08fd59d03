#include "../Audio/CaptureTestTools.h"
#include "../Audio/PrivateSoundServer.h"
#include "Audio/PulseContext.h"
#include "Live/DeviceAudioBackend.h"
#include "Live/LiveSession.h"
#include "Runtime/EventLoopScheduler.h"
#include "Runtime/SystemClock.h"
#include "Settings/AppSettings.h"
#include "Settings/InMemoryStore.h"
#include "Speech/PocketSphinxRecognizer.h"
#include "Storage/Database.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmo::core;
using velmo::test::waitUntil;

namespace {

// The other side of a call, end to end: speech played into the default sink of a sound server of
// the test's own, the live session's system-audio source with a PocketSphinx pipeline (a grammar,
// since synthetic speech defeats the general language model), and the stored transcript.
TEST(LiveSessionAudio, SpeechOfTheOtherSideIsStoredAsTheirSegment) {
    QTemporaryDir dir;
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    const QString sentence = QStringLiteral("tell me about your last project");
    const QString clip = capture_test::speechFile(dir.path(), QStringLiteral("them"), sentence);
    QFile grammar(dir.filePath(QStringLiteral("questions.gram")));
    ASSERT_TRUE(grammar.open(QIODevice::WriteOnly));
    grammar.write("#JSGF V1.0;\ngrammar questions;\npublic <question> = tell me about your last project | "
                  "what is your greatest strength;\n");
    grammar.close();

    EventLoopScheduler scheduler;
    PocketSphinxRecognizer recognizer(PocketSphinxModelDirectory::system(), grammar.fileName());
    PulseContext::Options options;
    options.server = server.address();
    PulseContext context(options);
    auto backend = std::make_shared<DeviceAudioBackend>(context, recognizer, scheduler);
    auto database = Database::inMemory().value();
    AppSettings settings(std::make_shared<InMemoryStore>());
    settings.setCaptureMicrophone(false);

    Session session;
    session.id = QStringLiteral("session-1");
    session.languageIdentifier = QStringLiteral("en-US");
    session.saveTranscript = true;
    LiveSession live(session, settings, database, nullptr, nullptr, 0.9, SystemClock::shared(), scheduler, {},
                     {}, nullptr, 4, 2, 0.6, backend);
    bool started = false;
    live.start(true, std::nullopt, [&] { started = true; });
    ASSERT_TRUE(waitUntil([&] { return started; }, 20000));
    ASSERT_EQ(live.state().systemAudio(), AudioSourceState::on());
    EXPECT_EQ(live.state().microphone(), AudioSourceState::off());

    const auto storedSegments = [&] {
        auto stored = database->segments(session.id);
        return stored ? *stored : std::vector<TranscriptSegment>{};
    };
    const double playedFrom = SystemClock::shared().now();
    double playedTo = 0;
    {
        capture_test::Player player(server.address(), QStringLiteral("spk"), clip);
        ASSERT_TRUE(waitUntil([&] { return player.isFinished(); }, 20000));
        playedTo = SystemClock::shared().now();
    }
    EXPECT_TRUE(waitUntil([&] { return !storedSegments().empty(); }, 20000));
    bool ended = false;
    live.end([&] { ended = true; });
    ASSERT_TRUE(waitUntil([&] { return ended; }, 10000));

    const auto segments = storedSegments();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].speaker, Speaker::them);
    EXPECT_EQ(segments[0].text, sentence);
    // Timed from when the tap first heard audio, not from when it was opened: an idle sink delays
    // the first audio by a second or more, and the speech still ends just before the player does.
    EXPECT_GE(segments[0].startedAt, playedFrom - 0.3);
    EXPECT_LE(segments[0].endedAt, playedTo + 0.5);
    EXPECT_GE(segments[0].endedAt, playedTo - 1.2);
    EXPECT_LT(segments[0].startedAt, segments[0].endedAt);
    EXPECT_EQ(live.state().systemAudio(), AudioSourceState::off());
}

} // namespace
