/*
 * Drives OnDeviceEngine with a scripted model and checks the stream it produces: pieces cut from
 * cumulative snapshots, translated errors, and the endings after a cancel or the engine's
 * destruction. Most tests set snapshots, an error or an availability on the fixture's model and
 * let replyTo stream one request to its end. The model runs on the engine's worker, so tests wait
 * for conditions instead of assuming progress, and pass the virtual clock to each wait so that
 * queued callbacks can run. What the model was asked is read from its recorded calls afterwards.
 */
#include "AI/NoOnDeviceModel.h"
#include "AI/OnDeviceEngine.h"
#include "ScriptedOnDeviceModel.h"
#include "support/EventLoopWait.h"
#include "support/VirtualTime.h"

#include <QBuffer>
#include <QStringList>
#include <gtest/gtest.h>

using velmo::core::AnswerEngineError;
using velmo::core::AnswerRequest;
using velmo::core::AnswerStream;
using velmo::core::EngineAvailability;
using velmo::core::NoOnDeviceModel;
using velmo::core::OnDeviceEngine;
using velmo::core::OnDeviceModel;
using velmo::test::ScriptedOnDeviceModel;
using velmo::test::VirtualTime;
using velmo::test::waitUntil;
using Availability = OnDeviceModel::Availability;
using ModelError = OnDeviceModel::Error;

namespace {

// What one stream delivered. The end stays empty until the stream reports one, which keeps "never
// ended" apart from a failed or cancelled ending.
struct Reply {
    QStringList pieces;
    std::optional<AnswerStream::End> end;
};

class OnDeviceEngineTest : public testing::Test {
protected:
    std::shared_ptr<ScriptedOnDeviceModel> model = std::make_shared<ScriptedOnDeviceModel>();
    VirtualTime time;

    // Streams one reply to its end.
    Reply replyTo(const AnswerRequest& request) {
        OnDeviceEngine engine(model, time);
        Reply reply;
        auto stream = engine.streamAnswer(request, {[&](const QString& piece) { reply.pieces << piece; },
                                                    [&](const AnswerStream::End& end) { reply.end = end; }});
        // The callbacks write into the local reply, so the wait has to finish before returning. If
        // it runs out, the end stays empty and the caller's own comparison fails too.
        EXPECT_TRUE(waitUntil([&] { return reply.end.has_value(); }, 10000, &time));
        return reply;
    }

    // Changes only the snapshots. An error or availability set on the model earlier still applies,
    // and several tests rely on that.
    Reply replyFromSnapshots(const QStringList& snapshots) {
        model->snapshots = snapshots;
        return replyTo(AnswerRequest{"Be brief.", "Hi", std::nullopt, 260, 0.4});
    }
};

// Makes a real JPEG in memory. Lossy compression may shift the colours but keeps the size, so the
// image test compares the 8 by 6 size and not the pixels.
QByteArray jpeg() {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

TEST_F(OnDeviceEngineTest, DescribesItself) {
    OnDeviceEngine engine(model, time);
    EXPECT_EQ(engine.name(), "On-device model");
    EXPECT_EQ(engine.contextTokenLimit(), 4096) << "no context size reported";
    // Changed after the engine was built: the same engine must go from 4096 to 8192, so it has to
    // ask the model each time and may not keep a copy from construction.
    model->contextSizeValue = 8192;
    EXPECT_EQ(engine.contextTokenLimit(), 8192);
    EXPECT_FALSE(engine.acceptsImages());
    model->acceptsImagesValue = true;
    EXPECT_TRUE(engine.acceptsImages());
}

TEST_F(OnDeviceEngineTest, CumulativeSnapshotsBecomePieces) {
    struct Case {
        QStringList snapshots;
        QStringList pieces;
    };
    // Each snapshot holds the whole text so far, and a piece is what it adds: "Hello" then "Hello
    // wor" gives " wor". A snapshot that does not continue the old text, such as "Hi there" after
    // "Hello", is passed on whole. A repeated or empty snapshot gives no piece. In the accent case
    // the old text has five UTF-16 units and its rewrite only four, so cutting by the old length
    // would lose the space before "au lait".
    const std::vector<Case> cases = {
        {{"Hello", "Hello wor", "Hello world"}, {"Hello", " wor", "ld"}},
        {{"Hello", "Hi there"}, {"Hello", "Hi there"}},
        {{"Hello", "Hello", "Hello!"}, {"Hello", "!"}},
        {{"", "Na", "Na\u00EFve"}, {"Na", "\u00EFve"}},
        // A canonically equal rewrite of the text so far adds only the new end.
        {{"Cafe\u0301", "Caf\u00E9 au lait"}, {"Cafe\u0301", " au lait"}},
    };
    for (const auto& c : cases) {
        const Reply reply = replyFromSnapshots(c.snapshots);
        EXPECT_EQ(reply.pieces, c.pieces) << c.snapshots.join("|").toStdString();
        EXPECT_EQ(reply.end, AnswerStream::End::completed());
    }
}

TEST_F(OnDeviceEngineTest, AReplyWithoutTextFailsAsEmpty) {
    // No snapshots at all and nothing but empty ones must end alike, since neither gives the
    // reader any text.
    for (const QStringList& snapshots : {QStringList{}, QStringList{"", ""}}) {
        const Reply reply = replyFromSnapshots(snapshots);
        EXPECT_TRUE(reply.pieces.isEmpty());
        ASSERT_TRUE(reply.end && reply.end->error);
        EXPECT_EQ(reply.end->error->description(), "The model returned an empty answer.");
    }
}

TEST_F(OnDeviceEngineTest, ModelErrorsAreTranslatedAndEarlierTextStays) {
    struct Case {
        ModelError error;
        AnswerEngineError translated;
    };
    // Only the kind "other" passes the model's own message on. The rest replace it with fixed
    // wording, which is why their message can be a plain "x". A guardrail stop and a refusal read
    // the same, and a busy or unready model counts as unavailable, not as a refusal.
    const std::vector<Case> cases = {
        {{ModelError::Kind::contextWindowExceeded, "too long"}, AnswerEngineError::contextTooLarge()},
        {{ModelError::Kind::assetsUnavailable, "x"},
         AnswerEngineError::unavailable("The on-device model is not ready yet.")},
        {{ModelError::Kind::guardrailViolation, "x"},
         AnswerEngineError::refused("The on-device model declined to answer this request.")},
        {{ModelError::Kind::refusal, "x"},
         AnswerEngineError::refused("The on-device model declined to answer this request.")},
        {{ModelError::Kind::unsupportedLanguageOrLocale, "x"},
         AnswerEngineError::refused("The on-device model does not support this language.")},
        {{ModelError::Kind::rateLimited, "x"},
         AnswerEngineError::unavailable("The on-device model is busy. Try again in a moment.")},
        {{ModelError::Kind::other, "The model crashed."},
         AnswerEngineError::unavailable("The model crashed.")},
    };
    for (const auto& c : cases) {
        model->error = c.error;
        const Reply reply = replyFromSnapshots({"Part"});
        // The piece sent before the error is still delivered; the failure only decides how the
        // stream ends.
        EXPECT_EQ(reply.pieces, QStringList{"Part"});
        EXPECT_EQ(reply.end, AnswerStream::End::failed(c.translated));
    }
}

TEST_F(OnDeviceEngineTest, AModelThatStopsOnItsOwnEndsTheStreamAsCancelled) {
    // Kept out of the table above because this kind does not become a failure: the stream ends as
    // cancelled and carries no error text.
    model->error = ModelError{ModelError::Kind::cancelled, "stopped"};
    const Reply reply = replyFromSnapshots({"Half"});
    EXPECT_EQ(reply.pieces, QStringList{"Half"});
    EXPECT_EQ(reply.end, AnswerStream::End::cancelled());
}

TEST_F(OnDeviceEngineTest, AvailabilityReasonsAndAStreamThatFailsAtOnce) {
    struct Case {
        Availability availability;
        QString reason;
    };
    const std::vector<Case> cases = {
        {Availability::notInstalled, "No on-device model is installed on this computer."},
        {Availability::turnedOff, "The on-device model is turned off. Enable it in the system's settings."},
        {Availability::notReady, "The on-device model is still downloading. Try again shortly."},
        {Availability::otherReason, "The on-device model is not available."},
    };
    for (const auto& c : cases) {
        model->availabilityValue = c.availability;
        OnDeviceEngine engine(model, time);
        std::optional<EngineAvailability> availability;
        auto check = engine.availability([&](EngineAvailability a) { availability = a; });
        EXPECT_FALSE(availability) << "reported later, on the main thread";
        time.runPending();
        EXPECT_EQ(availability, EngineAvailability::unavailable(c.reason));
        // Streaming checks the availability as well, so the snapshot "never" is not delivered and
        // the stream fails with the same reason that the check gave.
        const Reply reply = replyFromSnapshots({"never"});
        EXPECT_EQ(reply.end, AnswerStream::End::failed(AnswerEngineError::unavailable(c.reason)));
    }
    // The same model serves all four passes, so one look after the loop covers every unavailable
    // state.
    EXPECT_TRUE(model->calls().empty()) << "the model is not asked when unavailable";

    model->availabilityValue = Availability::available;
    OnDeviceEngine engine(model, time);
    std::optional<EngineAvailability> availability;
    auto check = engine.availability([&](EngineAvailability a) { availability = a; });
    time.runPending();
    EXPECT_EQ(availability, EngineAvailability::ready());
}

TEST_F(OnDeviceEngineTest, WithoutAnInstalledModelNothingIsAnswered) {
    OnDeviceEngine engine(std::make_shared<NoOnDeviceModel>(), time);
    // The same 4096 that is used when an installed model reports no context size.
    EXPECT_EQ(engine.contextTokenLimit(), 4096);
    EXPECT_FALSE(engine.acceptsImages());
    std::optional<AnswerStream::End> end;
    auto stream =
        engine.streamAnswer({}, {[](const QString&) {}, [&](const AnswerStream::End& e) { end = e; }});
    ASSERT_TRUE(waitUntil([&] { return end.has_value(); }, 10000, &time));
    EXPECT_EQ(end, AnswerStream::End::failed(
                       AnswerEngineError::unavailable("No on-device model is installed on this computer.")));
}

TEST_F(OnDeviceEngineTest, TheRequestReachesAFreshModelSession) {
    model->snapshots = {"Ok"};
    replyTo(AnswerRequest{"Be brief.", "What is Kafka?", std::nullopt, 520, 0.2});
    const auto calls = model->calls();
    // Exactly one call, so indexing the first is valid and the request is known not to have been
    // split or repeated.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].instructions, "Be brief.");
    EXPECT_EQ(calls[0].prompt, "What is Kafka?");
    EXPECT_EQ(calls[0].options.maxResponseTokens, 520);
    EXPECT_DOUBLE_EQ(calls[0].options.temperature, 0.2);
    EXPECT_FALSE(calls[0].image);
}

TEST_F(OnDeviceEngineTest, AnImageGoesOnlyToAModelThatTakesImagesAndOnlyWhenItDecodes) {
    struct Case {
        bool acceptsImages;
        QByteArray bytes;
        bool imageSent;
    };
    // The image is sent only when both conditions hold. Bytes that do not decode are left out, and
    // the reply still completes from the prompt.
    const std::vector<Case> cases = {
        {true, jpeg(), true},
        {false, jpeg(), false},
        {true, QByteArray("not a jpeg at all"), false},
    };
    for (const auto& c : cases) {
        // A new model for each case starts with an empty call list, so the count of one below
        // belongs to this case alone.
        model = std::make_shared<ScriptedOnDeviceModel>();
        model->acceptsImagesValue = c.acceptsImages;
        model->snapshots = {"Seen"};
        const Reply reply = replyTo(AnswerRequest{"i", "p", c.bytes, 260, 0.4});
        EXPECT_EQ(reply.end, AnswerStream::End::completed()) << "answered from the text either way";
        ASSERT_EQ(model->calls().size(), 1u);
        const auto image = model->calls()[0].image;
        EXPECT_EQ(image.has_value(), c.imageSent);
        if (image) {
            EXPECT_EQ(image->size(), QSize(8, 6));
        }
    }
}

TEST_F(OnDeviceEngineTest, CancellingMidReplyStopsTheModelAndSilencesTheStream) {
    model->snapshots = {"One", "One two", "One two three"};
    // Pauses the model after its first snapshot, which fixes the point of the cancel: "One" is out
    // and the two longer snapshots are not.
    model->holdAfter(1);
    OnDeviceEngine engine(model, time);
    Reply reply;
    bool ended = false;
    auto stream = engine.streamAnswer({}, {[&](const QString& piece) { reply.pieces << piece; },
                                           [&](const AnswerStream::End&) { ended = true; }});
    // Both conditions are needed. The piece must have reached the callback and the model must be
    // paused, or the cancel could land earlier and the expected "One" would be missing.
    ASSERT_TRUE(waitUntil([&] { return !reply.pieces.isEmpty() && model->isHolding(); }, 10000, &time));
    // Cancel comes before release so that the model finds the stop when it wakes. In the other
    // order it could produce more text first.
    stream.cancel();
    model->release();
    ASSERT_TRUE(waitUntil([&] { return model->hasReturned(); }, 10000, &time));
    // Runs whatever is still queued, so a late piece or ending would show up in the checks below.
    time.runPending();
    EXPECT_TRUE(model->wasStopped());
    EXPECT_EQ(reply.pieces, QStringList{"One"});
    // A stream cancelled by its holder reports no ending at all, unlike one whose engine goes
    // away, which ends as cancelled.
    EXPECT_FALSE(ended);
}

TEST_F(OnDeviceEngineTest, DestroyingTheEngineStopsItsRepliesAsCancelled) {
    model->snapshots = {"One"};
    // This model does not finish by itself, so the engine's destructor can only return if it tells
    // the model to stop.
    model->endless = true;
    Reply reply;
    // Declared outside the block so that the stream outlives the engine and the engine's
    // destruction alone is what ends the reply.
    AnswerStream stream;
    {
        OnDeviceEngine engine(model, time);
        stream = engine.streamAnswer({}, {[&](const QString& piece) { reply.pieces << piece; },
                                          [&](const AnswerStream::End& end) { reply.end = end; }});
        ASSERT_TRUE(waitUntil([&] { return !reply.pieces.isEmpty(); }, 10000, &time));
    }
    EXPECT_TRUE(model->hasReturned()) << "the engine waited for its worker";
    EXPECT_TRUE(model->wasStopped());
    // The worker is already back here, but the ending may still be queued for this thread, so it
    // gets its own wait.
    ASSERT_TRUE(waitUntil([&] { return reply.end.has_value(); }, 10000, &time));
    EXPECT_EQ(reply.pieces, QStringList{"One"});
    EXPECT_EQ(reply.end, AnswerStream::End::cancelled());
}

} // namespace
