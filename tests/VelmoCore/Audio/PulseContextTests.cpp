/*
 * Checks the sound-server connection against the shared server, an address where nobody listens,
 * and private servers that are paused or restarted. Queries must answer or give up within a
 * second, a lost connection must come back without being asked, and listeners must run on the loop
 * thread. Most tests use serverAnswers as their probe: one full round trip that shows whether the
 * connection works at that moment.
 */
#include "Audio/Platform/PulseContext.h"
#include "PrivateSoundServer.h"
#include "support/EventLoopWait.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <pulse/introspect.h>
#include <thread>

using namespace velmo::core;
using velmo::test::waitUntil;

namespace {

// A query that asks the server for its name: true when the server answered.
bool serverAnswers(PulseContext& context) {
    // The C callback takes a single pointer, so the query to complete and the result to fill in
    // travel together.
    struct Reply {
        PulseQuery* query = nullptr;
        bool named = false;
    } reply;
    // Both halves are needed: a reply without server info still completes the query, and only
    // `named` tells it from a real answer.
    return context.query([&](pa_context* c, PulseQuery& query) {
        reply.query = &query;
        query.track(pa_context_get_server_info(
            c,
            [](pa_context*, const pa_server_info* info, void* userdata) {
                auto* r = static_cast<Reply*>(userdata);
                r->named = info != nullptr && info->server_name != nullptr;
                r->query->complete();
            },
            &reply));
    }) && reply.named;
}

PulseContext::Options optionsFor(const PrivateSoundServer& server) {
    PulseContext::Options options;
    options.server = server.address();
    return options;
}

TEST(PulseContext, AnswersQueriesFromTheSharedServer) {
    PulseContext context;
    EXPECT_TRUE(serverAnswers(context));
    EXPECT_FALSE(context.isLoopThread());
}

TEST(PulseContext, AFailedOperationEndsTheQueryAtOnce) {
    PulseContext context;
    struct Reply {
        PulseQuery* query = nullptr;
    } reply;
    QElapsedTimer timer;
    timer.start();
    const bool answered = context.query([&](pa_context* c, PulseQuery& query) {
        reply.query = &query;
        query.track(pa_context_get_source_info_by_name(
            c, "no-such-source",
            [](pa_context*, const pa_source_info*, int eol, void* userdata) {
                auto* r = static_cast<Reply*>(userdata);
                // PulseAudio calls back with a negative eol on an error, 0 for an entry and a
                // positive value at the end of the list. An unknown name gives the negative one,
                // so fail() runs here.
                eol < 0 ? r->query->fail() : r->query->complete();
            },
            &reply));
    });
    EXPECT_FALSE(answered);
    // Half of the second that the silent-server tests allow, so the refusal itself has to end the
    // wait.
    EXPECT_LT(timer.elapsed(), 500);
}

TEST(PulseContext, AbsentServerGivesNothingWithinASecond) {
    QTemporaryDir dir;
    PulseContext::Options options;
    // The directory is new and empty, so no socket exists at this path.
    options.server = QStringLiteral("unix:") + dir.path() + QStringLiteral("/dead");
    PulseContext context(options);
    // Repeated because later attempts meet a context that has already failed to connect, and they
    // must keep to the same limit.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(serverAnswers(context));
        EXPECT_LT(timer.elapsed(), 1000);
    }
}

TEST(PulseContext, StuckServerGivesNothingWithinASecond) {
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    PulseContext connected(optionsFor(server));
    // The connection has to stand before the pause; otherwise the next failure would measure
    // connecting instead of an unanswered query.
    ASSERT_TRUE(serverAnswers(connected));

    ASSERT_TRUE(server.pause());
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(serverAnswers(connected));
    EXPECT_LT(timer.elapsed(), 1000);

    // A new connection to the stuck server never finishes its handshake.
    PulseContext connecting(optionsFor(server));
    timer.restart();
    EXPECT_FALSE(serverAnswers(connecting));
    EXPECT_LT(timer.elapsed(), 1000);

    ASSERT_TRUE(server.resume());
    // Polled, since an attempt may still fail while the server catches up. Both contexts must
    // recover: the one that lost its answers and the one that never got through.
    EXPECT_TRUE(waitUntil([&] { return serverAnswers(connected); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return serverAnswers(connecting); }, 10000));
}

TEST(PulseContext, ReconnectsAfterTheServerRestarts) {
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    PulseContext context(optionsFor(server));
    // Written on the loop thread while the test thread polls, hence atomic. onLoopThread starts
    // true and is only ever and-ed, so one call from a wrong thread leaves it false for good.
    std::atomic<int> readyCount = 0;
    std::atomic<bool> onLoopThread = true;
    const auto id = context.addReadyListener([&](pa_context* c) {
        onLoopThread = onLoopThread && context.isLoopThread() && c != nullptr;
        ++readyCount;
    });
    ASSERT_TRUE(serverAnswers(context));
    ASSERT_TRUE(waitUntil([&] { return readyCount >= 1; }, 5000));

    ASSERT_TRUE(server.stop());
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(serverAnswers(context));
    EXPECT_LT(timer.elapsed(), 1000);

    // The private server keeps its directory, so it returns at the same address and the existing
    // context can find it.
    ASSERT_TRUE(server.start());
    // The retry reconnects without being asked, and the listener hears of it.
    EXPECT_TRUE(waitUntil([&] { return readyCount >= 2; }, 10000));
    EXPECT_TRUE(serverAnswers(context));
    EXPECT_TRUE(onLoopThread);
    // The counters are declared after the context and so destroyed before it; the listener that
    // refers to them must be gone by then.
    context.removeListener(id);
}

TEST(PulseContext, ReadyListenerAddedLaterRunsOnceOnTheLoopThread) {
    PulseContext context;
    // The connection is already up before the listener is added, so the call it gets cannot come
    // from a later connect.
    ASSERT_TRUE(serverAnswers(context));
    std::atomic<int> calls = 0;
    std::atomic<bool> onLoopThread = false;
    const auto id = context.addReadyListener([&](pa_context* c) {
        onLoopThread = context.isLoopThread() && c != nullptr;
        ++calls;
    });
    ASSERT_TRUE(waitUntil([&] { return calls >= 1; }, 5000));
    EXPECT_TRUE(onLoopThread);
    // Another round trip gives a mistaken second call time to show before the count is compared.
    EXPECT_TRUE(serverAnswers(context));
    EXPECT_EQ(calls, 1);
    context.removeListener(id);
}

TEST(PulseContext, ServerEventsReachListenersOfTheirFacility) {
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    PulseContext context(optionsFor(server));
    ASSERT_TRUE(serverAnswers(context));
    std::atomic<int> serverChanges = 0;
    std::atomic<int> sinkInputEvents = 0;
    const auto serverListener = context.addEventListener(
        PA_SUBSCRIPTION_MASK_SERVER, [&](pa_subscription_event_type_t type, quint32) {
            // The type packs the facility and the kind of change into one value, so the facility
            // bits are masked out before comparing.
            if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER) {
                ++serverChanges;
            }
        });
    const auto otherListener = context.addEventListener(
        PA_SUBSCRIPTION_MASK_SINK_INPUT, [&](pa_subscription_event_type_t, quint32) { ++sinkInputEvents; });
    // The subscription is in place once a later round trip has come back.
    ASSERT_TRUE(serverAnswers(context));
    // A new default source is a change of the server facility and creates no sink input, so only
    // the first counter may move.
    server.pactl({QStringLiteral("set-default-source"), QStringLiteral("micsink.monitor")});
    EXPECT_TRUE(waitUntil([&] { return serverChanges >= 1; }, 5000));
    EXPECT_EQ(sinkInputEvents, 0);
    context.removeListener(serverListener);
    context.removeListener(otherListener);
}

TEST(PulseContextDeathTest, BlockingQueryFromTheLoopThreadAsserts) {
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are off in this build";
#endif
    // The threadsafe style runs the test binary again for the child instead of only forking, which
    // matters here because the context has a thread of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The listener makes a blocking query on the very thread that would have to deliver the
    // answer. The sleep keeps the child alive until that thread gets there, and the message must
    // contain the given text, so another crash does not pass.
    EXPECT_DEATH(
        {
            PulseContext context;
            context.addReadyListener([&](pa_context*) { context.query([](pa_context*, PulseQuery&) {}); });
            serverAnswers(context);
            std::this_thread::sleep_for(std::chrono::seconds(5));
        },
        "sound-server thread");
}

} // namespace
