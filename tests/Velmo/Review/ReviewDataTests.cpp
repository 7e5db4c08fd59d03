/*
 * Checks how the stored rows of one session are read and cached for a review page. Rows are
 * written straight to the fixture's database, and a data object over the model and a session id
 * hands them out as segments, turns, messages and summary. What has been read stays as it is until
 * the model's data revision moves, which the test brings about with a reload. Rows that cannot be
 * read come out as empty lists.
 */
#include "../App/AppModelFixture.h"
#include "Screens/Review/ReviewData.h"

using namespace velmo;
using namespace velmo::app;
using namespace Qt::StringLiterals;

namespace {

using ReviewDataTest = test::AppModelFixture;

// Reads once, writes more rows directly, and reads again before and after the revision moves.
TEST_F(ReviewDataTest, StoredRowsAreReadOncePerDataRevision) {
    const auto session = storedSession(u"s"_s, core::SessionStatus::ended);
    storeSegment(session.id, core::Speaker::them, u"First"_s, 1);
    ASSERT_TRUE(database->saveMessage({u"m1"_s, session.id, core::AIMessageKind::answer, u"q"_s, u"Answer"_s,
                                       core::AIMessageStatus::complete, u"engine"_s, std::nullopt, 1}));
    // Still streaming, so it is left out of the messages both now and after the reload.
    ASSERT_TRUE(database->saveMessage({u"m2"_s, session.id, core::AIMessageKind::answer, u"q"_s, u"Half"_s,
                                       core::AIMessageStatus::streaming, u"engine"_s, std::nullopt, 2}));
    const auto model = makeModel();
    ReviewData data(*model, session.id);
    ASSERT_EQ(data.segments().size(), 1);
    ASSERT_EQ(data.turns().size(), 1);
    ASSERT_EQ(data.messages().size(), 1) << "only complete messages";
    EXPECT_EQ(data.summary(), std::nullopt);

    // Written behind the model's back: the cache does not see it until the revision moves.
    storeSegment(session.id, core::Speaker::me, u"Second"_s, 30);
    // A complete summary counts as a message as well, so after the reload it appears in
    // `messages()` and in `summary()`.
    ASSERT_TRUE(database->saveMessage({u"m3"_s, session.id, core::AIMessageKind::summary, u"Notes"_s, u"n"_s,
                                       core::AIMessageStatus::complete, u"engine"_s, std::nullopt, 3}));
    EXPECT_EQ(data.segments().size(), 1);
    EXPECT_EQ(data.turns().size(), 1);
    EXPECT_EQ(data.messages().size(), 1);

    // Moves the revision. The second segment has another speaker, so it makes a second turn; the
    // messages are then m1 and m3.
    model->reload();
    EXPECT_EQ(data.segments().size(), 2);
    EXPECT_EQ(data.turns().size(), 2);
    EXPECT_EQ(data.messages().size(), 2);
    ASSERT_TRUE(data.summary());
    EXPECT_EQ(data.summary()->id, u"m3"_s);
}

// Dropping the tables makes the later queries fail, and a failed read has to look like a session
// with nothing stored.
TEST_F(ReviewDataTest, UnreadableRowsCountAsNothingStored) {
    const auto session = storedSession(u"s"_s, core::SessionStatus::ended);
    storeSegment(session.id, core::Speaker::them, u"First"_s, 1);
    // Made while the tables still exist, so that just the reads of the data object meet the
    // missing ones.
    const auto model = makeModel();
    ASSERT_TRUE(database->connection().execute(u"DROP TABLE transcript_segments"_s));
    ASSERT_TRUE(database->connection().execute(u"DROP TABLE ai_messages"_s));
    ReviewData data(*model, session.id);
    EXPECT_TRUE(data.segments().isEmpty());
    EXPECT_TRUE(data.turns().isEmpty());
    EXPECT_TRUE(data.messages().isEmpty());
}

} // namespace
