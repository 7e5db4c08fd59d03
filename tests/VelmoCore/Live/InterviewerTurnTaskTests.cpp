/*
 * Checks that InterviewerTurnTask ends the work it holds, be it a spoken line, a reply stream or a
 * timer, and leaves finished work alone. Everything runs on virtual time, so callbacks wait until
 * the test runs or advances it.
 */
#include "AI/AnswerStreamFeed.h"
#include "Live/InterviewerTurnTask.h"
#include "support/ScriptedAnswerEngine.h"
#include "support/ScriptedVoice.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>

using namespace velmo::core;
using velmo::test::ScriptedVoice;
using velmo::test::VirtualTime;

namespace {

// Each scenario gets its own clock and voice, so stop counts start at 0.
struct Speaking {
    VirtualTime time;
    std::shared_ptr<ScriptedVoice> voice = std::make_shared<ScriptedVoice>(time);
    bool reported = false;

    InterviewerTurnTask speak() {
        return InterviewerTurnTask(voice->speak(QStringLiteral("Tell me more."), [this] { reported = true; }),
                                   voice);
    }
};

TEST(InterviewerTurnTask, CancellingALineBeingSpokenSilencesIt) {
    Speaking cancelled;
    auto task = cancelled.speak();
    task.cancel();
    cancelled.time.runPending();
    EXPECT_EQ(cancelled.voice->stops(), 1);
    EXPECT_FALSE(cancelled.reported);
    // A second cancel must not reach the voice, which could be speaking a later line by then.
    task.cancel();
    EXPECT_EQ(cancelled.voice->stops(), 1);

    Speaking dropped;
    {
        auto replaced = dropped.speak();
        // Assigning an empty task over a running one has to cancel it, just as the destructor does
        // below.
        replaced = InterviewerTurnTask();
        EXPECT_EQ(dropped.voice->stops(), 1);
    }
    Speaking destroyed;
    { auto gone = destroyed.speak(); }
    EXPECT_EQ(destroyed.voice->stops(), 1);
}

TEST(InterviewerTurnTask, ALineThatWasSaidIsNotStoppedAgain) {
    Speaking said;
    auto task = said.speak();
    said.voice->finishLine();
    said.time.runPending();
    ASSERT_TRUE(said.reported);
    task.cancel();
    EXPECT_EQ(said.voice->stops(), 0);
}

TEST(InterviewerTurnTask, CancellingDropsTheReplyAndTheWait) {
    VirtualTime time;
    velmo::test::ScriptedAnswerEngine engine(time);
    bool ended = false;
    bool waited = false;
    InterviewerTurnTask reply(engine.streamAnswer({}, {{}, [&](const AnswerStream::End&) { ended = true; }}));
    InterviewerTurnTask wait(time.singleShot(1, [&] { waited = true; }));
    reply.cancel();
    wait.cancel();
    // The stream's end and 2 s on a 1 s timer give both callbacks their chance to fire; without
    // this the false flags would prove nothing.
    engine.latestFeed().finish();
    time.advance(2);
    EXPECT_TRUE(engine.latestFeed().isCancelled());
    EXPECT_FALSE(ended);
    EXPECT_FALSE(waited);
}

} // namespace
