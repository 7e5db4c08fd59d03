/*
 * Checks the assembler that turns speech updates of two speakers into a transcript. An update
 * passes through apply, which either changes the speaker's volatile line, commits a segment, drops
 * the text as an echo or ignores it. Segments are kept in order of their start and merged into
 * turns, which are updated with each change instead of being rebuilt. The random tests compare
 * that running state with a fresh build and with a reader that fetches only the changed tail.
 * Times in updates are relative to the stream, and the last argument of apply moves them to the
 * session's clock.
 */
#include "Transcript/TranscriptAssembler.h"
#include "support/QStringPrinter.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace velmo::core;
using namespace Qt::StringLiterals;

namespace {

using Kind = TranscriptAssembler::Outcome::Kind;

// The session id is the same one the assemblers below are built with, so whole segments can be
// compared.
TranscriptSegment segment(QString id, Speaker speaker, QString text, double start, double end) {
    return {std::move(id), u"session"_s, speaker, std::move(text), start, end};
}

SpeechUpdate update(QString text, bool isFinal, double start, double end) {
    return {std::move(text), isFinal, start, end};
}

// Reduces turns to their texts, for tests where only the merging matters and ids and times would
// be noise.
QStringList texts(const QList<TranscriptTurn>& turns) {
    QStringList result;
    for (const auto& turn : turns) {
        result.append(turn.text);
    }
    return result;
}

// A segment joins the turn before it when the speaker is the same, the gap is at most 3.5 s and
// the merged text is at most 700 characters. The joining space counts: 400 + 1 + 300 is 701 and
// splits, 399 + 1 + 300 is 700 and merges. In the latter row the text has 1099 code units, so
// counting units would split it. In the last row 600 + 1 + 200 is too long, but the new turn of
// 200 has room for one more letter.
TEST(TranscriptAssembler, TurnsMergeOneSpeakersSegmentsWithinGapAndLength) {
    const QString e = u"e\u0301"_s; // one character, two code units
    const struct {
        const char* what;
        QList<TranscriptSegment> segments;
        QStringList turns;
    } cases[] = {
        {"3.5 s gap merges",
         {segment(u"a"_s, Speaker::me, u"one"_s, 0, 2), segment(u"b"_s, Speaker::me, u"two"_s, 5.5, 6)},
         {u"one two"_s}},
        {"3.6 s gap does not",
         {segment(u"a"_s, Speaker::me, u"one"_s, 0, 2), segment(u"b"_s, Speaker::me, u"two"_s, 5.6, 6)},
         {u"one"_s, u"two"_s}},
        {"overlap merges",
         {segment(u"a"_s, Speaker::them, u"one"_s, 0, 9), segment(u"b"_s, Speaker::them, u"two"_s, 1, 2)},
         {u"one two"_s}},
        {"another speaker in between ends a turn",
         {segment(u"a"_s, Speaker::me, u"one"_s, 0, 1), segment(u"b"_s, Speaker::them, u"two"_s, 1, 2),
          segment(u"c"_s, Speaker::me, u"three"_s, 2, 3)},
         {u"one"_s, u"two"_s, u"three"_s}},
        {"400 + 300 + 1 is over 700",
         {segment(u"a"_s, Speaker::me, QString(400, u'x'), 0, 1),
          segment(u"b"_s, Speaker::me, QString(300, u'y'), 1, 2)},
         {QString(400, u'x'), QString(300, u'y')}},
        {"399 + 300 + 1 is exactly 700, counted in characters",
         {segment(u"a"_s, Speaker::me, e.repeated(399), 0, 1),
          segment(u"b"_s, Speaker::me, QString(300, u'y'), 1, 2)},
         {e.repeated(399) + u' ' + QString(300, u'y')}},
        {"an overflowing segment opens a turn that the next one joins",
         {segment(u"a"_s, Speaker::me, QString(600, u'x'), 0, 1),
          segment(u"b"_s, Speaker::me, QString(200, u'y'), 1, 2), segment(u"c"_s, Speaker::me, u"z"_s, 2, 3)},
         {QString(600, u'x'), QString(200, u'y') + u" z"_s}},
    };
    for (const auto& c : cases) {
        const TranscriptAssembler assembler(u"session"_s, {}, c.segments);
        EXPECT_EQ(texts(assembler.turns(false)), c.turns) << c.what;
    }
}

// The second segment ends at 2, before the first one does, so the turn's end has to be the
// maximum, 9, and not the end of the last segment merged.
TEST(TranscriptAssembler, MergedTurnKeepsFirstIdAndStartAndLatestEnd) {
    const TranscriptAssembler assembler(
        u"session"_s, {},
        {segment(u"a"_s, Speaker::them, u"one"_s, 0, 9), segment(u"b"_s, Speaker::them, u"two"_s, 1, 2)});
    const auto turns = assembler.turns(true);
    ASSERT_EQ(turns.size(), 1);
    EXPECT_EQ(turns[0], (TranscriptTurn{u"a"_s, Speaker::them, u"one two"_s, 0, 9, false}));
}

TEST(TranscriptAssembler, VolatileLineThenFinalUpdateCommitsOneSegment) {
    TranscriptAssembler assembler(u"session"_s);
    EXPECT_EQ(assembler.apply(update(u"hello"_s, false, 1, 2), Speaker::them, 100).kind,
              Kind::volatileChanged);
    // Only the text is compared: a later end with the same words is not a change worth reporting.
    EXPECT_EQ(assembler.apply(update(u"hello"_s, false, 1, 2.5), Speaker::them, 100),
              TranscriptAssembler::Outcome::ignored());
    EXPECT_EQ(assembler.apply(update(u"hello there"_s, false, 1.5, 3), Speaker::them, 100).kind,
              Kind::volatileChanged);
    // The line keeps the start of its first update, 100 + 1, though the latest one says 1.5. Its
    // end is set equal to its start.
    EXPECT_EQ(assembler.turns(true).back(),
              (TranscriptTurn{u"volatile-them"_s, Speaker::them, u"hello there"_s, 101, 101, true}));

    // The final text replaces the volatile line and has its white space collapsed before it is
    // stored.
    const auto outcome = assembler.apply(update(u"  hello\n\tthere  "_s, true, 1.2, 3.5), Speaker::them, 100);
    ASSERT_EQ(outcome.kind, Kind::committed);
    const auto& committed = *outcome.segment;
    EXPECT_EQ(committed.text, u"hello there"_s);
    EXPECT_EQ(committed.sessionID, u"session"_s);
    EXPECT_EQ(committed.speaker, Speaker::them);
    EXPECT_DOUBLE_EQ(committed.startedAt, 101.2); // the final update's own start
    EXPECT_DOUBLE_EQ(committed.endedAt, 103.5);
    EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s)
                    .match(committed.id)
                    .hasMatch());
    EXPECT_EQ(assembler.volatileText(Speaker::them), std::nullopt);
    EXPECT_EQ(assembler.segments(), QList<TranscriptSegment>{committed});
}

// A blank final update removes an open volatile line without committing it, and is ignored when
// there is no line. A blank update that is not final leaves the line as it was.
TEST(TranscriptAssembler, EmptyUpdatesOnlyEndAVolatileLine) {
    TranscriptAssembler assembler(u"session"_s);
    EXPECT_EQ(assembler.apply(update(u" \n "_s, true, 0, 1), Speaker::me, 0).kind, Kind::ignored);
    assembler.apply(update(u"so"_s, false, 0, 1), Speaker::me, 0);
    EXPECT_EQ(assembler.apply(update(u" "_s, false, 0, 1), Speaker::me, 0).kind, Kind::ignored);
    EXPECT_EQ(assembler.volatileText(Speaker::me), u"so"_s);
    EXPECT_EQ(assembler.apply(update(u" "_s, true, 0, 1), Speaker::me, 0).kind, Kind::volatileChanged);
    EXPECT_TRUE(assembler.isEmpty());
}

TEST(TranscriptAssembler, SegmentNeverEndsBeforeItStarts) {
    TranscriptAssembler assembler(u"session"_s);
    // The end would be 10 + 0, before the start at 10 + 4, so it is raised to 14.
    const auto outcome = assembler.apply(update(u"hello"_s, true, 4, 0), Speaker::them, 10);
    EXPECT_DOUBLE_EQ(outcome.segment->startedAt, 14);
    EXPECT_DOUBLE_EQ(outcome.segment->endedAt, 14);
}

// Volatile lines come last even when they start earlier than a committed segment, here 5 and 7
// against 50. Between themselves they are sorted by start, not by the order of the calls: "mine"
// was applied first and comes second.
TEST(TranscriptAssembler, VolatileTurnsFollowCommittedOnesInOrderOfTheirStart) {
    TranscriptAssembler assembler(u"session"_s, {},
                                  {segment(u"late"_s, Speaker::me, u"committed"_s, 50, 51)});
    assembler.apply(update(u"mine"_s, false, 7, 8), Speaker::me, 0);
    assembler.apply(update(u"theirs"_s, false, 5, 8), Speaker::them, 0);
    const auto turns = assembler.turns(true);
    ASSERT_EQ(turns.size(), 3);
    EXPECT_EQ(turns[0].id, u"late"_s);
    EXPECT_EQ(turns[1], (TranscriptTurn{u"volatile-them"_s, Speaker::them, u"theirs"_s, 5, 5, true}));
    EXPECT_EQ(turns[2], (TranscriptTurn{u"volatile-me"_s, Speaker::me, u"mine"_s, 7, 7, true}));
    EXPECT_EQ(assembler.turns(false).size(), 1);
    EXPECT_FALSE(assembler.isEmpty());
    assembler.clear();
    EXPECT_TRUE(assembler.isEmpty());
    EXPECT_TRUE(assembler.turns(true).isEmpty());
}

TEST(TranscriptAssembler, InsertsInStartOrderAfterEqualStarts) {
    TranscriptAssembler assembler(u"session"_s, {},
                                  {segment(u"a"_s, Speaker::them, u"first"_s, 10, 11),
                                   segment(u"b"_s, Speaker::them, u"second"_s, 20, 21)});
    // Equal starts keep the order of arrival, so this goes behind "first", which also starts at
    // 10.
    const auto equal = assembler.append(u" equal  start "_s, Speaker::me, 10);
    const auto earliest = assembler.append(u"earliest"_s, Speaker::me, 5);
    EXPECT_EQ(assembler.append(u" \n"_s, Speaker::me, 1), std::nullopt);
    // Both optionals are dereferenced or relied on below, so the test stops here if either is
    // empty.
    ASSERT_TRUE(equal && earliest);
    EXPECT_EQ(equal->text, u"equal start"_s);
    QStringList order;
    for (const auto& s : assembler.segments()) {
        order.append(s.text);
    }
    EXPECT_EQ(order, (QStringList{u"earliest"_s, u"first"_s, u"equal start"_s, u"second"_s}));
}

TEST(TranscriptAssembler, SetEndNeverMovesBeforeTheStart) {
    TranscriptAssembler assembler(u"session"_s, {}, {segment(u"a"_s, Speaker::them, u"line"_s, 10, 11)});
    // setEnd returns the changed segment, with the end raised to the start if the given time is
    // earlier: 3 becomes 10. An unknown id gives nullopt.
    EXPECT_DOUBLE_EQ(assembler.setEnd(u"a"_s, 15)->endedAt, 15);
    EXPECT_DOUBLE_EQ(assembler.setEnd(u"a"_s, 3)->endedAt, 10);
    EXPECT_DOUBLE_EQ(assembler.segments().front().endedAt, 10);
    EXPECT_EQ(assembler.setEnd(u"missing"_s, 3), std::nullopt);
}

// The other side said `said` from 0 to 10 s (stream time 0).
TranscriptAssembler afterTheOtherSideSaid(const QString& said, TranscriptAssembler::Options options = {}) {
    return TranscriptAssembler(u"session"_s, options, {segment(u"them"_s, Speaker::them, said, 0, 10)});
}

// Words of mine count as an echo when there are at least three, when enough of them were said by
// the other side, and when they end at most 8 s after the other side did. The other side ends at
// 10 here, so an end of 18 is still in time and 19 is not. "ship ship ship" finds only one
// partner, a share of 1/3, because "ship" was said once.
TEST(TranscriptAssembler, EchoOfTheOtherSideIsDropped) {
    const QString said = u"we should ship the release on friday"_s;
    const struct {
        const char* what;
        QString heard;
        double end;
        Kind outcome;
    } cases[] = {
        {"three words 5 s later", u"ship the release"_s, 15, Kind::droppedAsEcho},
        {"two words are never echo", u"ship release"_s, 15, Kind::committed},
        {"9 s later is too late", u"ship the release"_s, 19, Kind::committed},
        {"8 s later still counts", u"ship the release"_s, 18, Kind::droppedAsEcho},
        {"a word counts as often as it was said", u"ship ship ship"_s, 12, Kind::committed},
        {"case and punctuation do not matter", u"Ship, the RELEASE!"_s, 12, Kind::droppedAsEcho},
    };
    for (const auto& c : cases) {
        // A new assembler for each row, since a committed row would otherwise stay behind as a
        // segment for the next.
        auto assembler = afterTheOtherSideSaid(said);
        EXPECT_EQ(assembler.apply(update(c.heard, true, c.end - 1, c.end), Speaker::me, 0).kind, c.outcome)
            << c.what;
    }
}

// Both texts have 25 words, so the shares are 18/25 = 0.72, which is exactly the threshold and
// counts, and 17/25 = 0.68, which does not.
TEST(TranscriptAssembler, EchoNeedsTheSimilarityShare) {
    QStringList said;
    for (int i = 0; i < 25; ++i) {
        said.append(u"w"_s + QString::number(i));
    }
    QStringList heard18 = said.mid(0, 18);
    QStringList heard17 = said.mid(0, 17);
    for (int i = 0; i < 7; ++i) {
        heard18.append(u"other"_s + QString::number(i));
    }
    for (int i = 0; i < 8; ++i) {
        heard17.append(u"other"_s + QString::number(i));
    }
    auto assembler = afterTheOtherSideSaid(said.join(u' '));
    // The dropped text leaves no segment behind, so the same assembler can serve for the second
    // check.
    EXPECT_EQ(assembler.apply(update(heard18.join(u' '), true, 11, 12), Speaker::me, 0).kind,
              Kind::droppedAsEcho);
    EXPECT_EQ(assembler.apply(update(heard17.join(u' '), true, 11, 12), Speaker::me, 0).kind,
              Kind::committed);
}

TEST(TranscriptAssembler, EchoWalkStopsAtTheFirstSegmentThatIsTooOld) {
    // Ordered by start: a long recent segment, then a short old one; the old one ends the walk.
    TranscriptAssembler assembler(u"session"_s, {},
                                  {segment(u"long"_s, Speaker::them, u"alpha beta gamma"_s, 0, 20),
                                   segment(u"old"_s, Speaker::them, u"delta"_s, 1, 2),
                                   segment(u"mine"_s, Speaker::me, u"skipped over"_s, 19, 20)});
    // The walk goes back from the newest start. It skips my own segment and meets "old", which
    // ended 19 s before this update, and stops there. "long" ended only 1 s before but is not
    // reached, so nothing is left to compare with.
    EXPECT_EQ(assembler.apply(update(u"alpha beta gamma"_s, true, 20, 21), Speaker::me, 0).kind,
              Kind::committed);

    // My own segments in between are skipped, and the other side's volatile line counts.
    TranscriptAssembler skipping(u"session"_s, {},
                                 {segment(u"them"_s, Speaker::them, u"alpha beta"_s, 0, 10),
                                  segment(u"mine"_s, Speaker::me, u"something else"_s, 11, 12)});
    // "alpha beta" alone would give only two of the three words, a share of 0.67 and below the
    // threshold; this volatile word supplies the third. It has to be applied before my update.
    skipping.apply(update(u"gamma"_s, false, 12, 13), Speaker::them, 0);
    EXPECT_EQ(skipping.apply(update(u"alpha beta gamma"_s, true, 13, 14), Speaker::me, 0).kind,
              Kind::droppedAsEcho);
}

// The outcome tells whether something on display has changed: an echo with no line of mine open is
// merely ignored, while one that follows a real line removes that line and is reported as dropped.
TEST(TranscriptAssembler, VolatileEchoClearsTheLineOfMe) {
    auto assembler = afterTheOtherSideSaid(u"we should ship the release"_s);
    EXPECT_EQ(assembler.apply(update(u"ship the release"_s, false, 11, 12), Speaker::me, 0).kind,
              Kind::ignored);
    EXPECT_EQ(assembler.volatileText(Speaker::me), std::nullopt);

    EXPECT_EQ(assembler.apply(update(u"well I"_s, false, 11, 12), Speaker::me, 0).kind,
              Kind::volatileChanged);
    EXPECT_EQ(assembler.apply(update(u"ship the release"_s, false, 11, 12), Speaker::me, 0).kind,
              Kind::droppedAsEcho);
    EXPECT_EQ(assembler.volatileText(Speaker::me), std::nullopt);
    EXPECT_EQ(assembler.segments().size(), 1);
}

// The other side may repeat itself, since only the user's microphone can pick up an echo of it;
// with suppressEcho off, the same words from me are committed as well.
TEST(TranscriptAssembler, NoEchoTestForTheOtherSideOrWhenSwitchedOff) {
    auto them = afterTheOtherSideSaid(u"we should ship the release"_s);
    EXPECT_EQ(them.apply(update(u"ship the release"_s, true, 11, 12), Speaker::them, 0).kind,
              Kind::committed);

    TranscriptAssembler::Options off;
    off.suppressEcho = false;
    auto me = afterTheOtherSideSaid(u"we should ship the release"_s, off);
    EXPECT_EQ(me.apply(update(u"ship the release"_s, true, 11, 12), Speaker::me, 0).kind, Kind::committed);
}

// A revision has to differ from the old text after cleaning, must not be blank or a typical
// hallucination, and must keep a plausible length: for five words at most 15, and no fewer than
// 0.33 of them. Then either the word similarity reaches the given minimum or the letter similarity
// is high enough. "brown fox" keeps 2/5 of the words and passes; "brown" keeps 1/5 and fails even
// with a minimum of 0.
TEST(TranscriptAssembler, ReviseAcceptsOnlyPlausibleTexts) {
    const QString old = u"the quick brown fox jumps"_s;
    const struct {
        const char* what;
        QString text;
        double minimum;
        bool accepted;
    } cases[] = {
        {"same text", u" the quick  brown fox jumps "_s, 0.5, false},
        {"hallucination", u"Thank you."_s, 0.0, false},
        {"blank", u" \n"_s, 0.0, false},
        {"word similarity", u"the quick brown fox leaps"_s, 0.5, true},
        {"letter similarity rescues low word similarity", u"the quack brawn fax jumps"_s, 0.5, true},
        {"both too low", u"one two three four five"_s, 0.5, false},
        {"three times the words pass",
         u"the quick brown fox jumps over the lazy dog and then some more of it"_s, 0.5, true},
        {"more than three times fail",
         u"the quick brown fox jumps over the lazy dog and then some more of it now"_s, 0.5, false},
        {"a third of the words fail below 0.33", u"brown"_s, 0.0, false},
        {"two of five words pass", u"brown fox"_s, 0.5, true},
    };
    for (const auto& c : cases) {
        TranscriptAssembler assembler(u"session"_s, {}, {segment(u"a"_s, Speaker::them, old, 1, 2)});
        const auto revised = assembler.revise(u"a"_s, c.text, c.minimum);
        EXPECT_EQ(revised.has_value(), c.accepted) << c.what;
        if (revised) {
            // Only the text is replaced, in its cleaned form. The id, the speaker and both times
            // stay as they were.
            EXPECT_EQ(*revised, segment(u"a"_s, Speaker::them, TranscriptAssembler::clean(c.text), 1, 2))
                << c.what;
            EXPECT_EQ(assembler.segments().front(), *revised) << c.what;
        }
    }
    // Two of five words agree, 0.4, which is below the minimum of 0.5 used above. Of the 20 letter
    // pairs in each text 14 agree, which gives 28/40 = 0.7 and lets the revision through.
    EXPECT_DOUBLE_EQ(TranscriptAssembler::similarity(old, u"the quack brawn fax jumps"_s), 0.4);
    EXPECT_GE(TranscriptAssembler::letterSimilarity(old, u"the quack brawn fax jumps"_s), 0.3);

    TranscriptAssembler thirteen(u"session"_s, {},
                                 {segment(u"a"_s, Speaker::them, u"a b c d e f g h i j k l m"_s, 1, 2)});
    EXPECT_EQ(thirteen.revise(u"a"_s, u"a b c d"_s, 0.0), std::nullopt); // 4 / 13 is about 0.31
    EXPECT_EQ(thirteen.revise(u"missing"_s, u"a b c d e"_s, 0.0), std::nullopt);
}

// With a limit of 12, "hello world" has 11 characters and fits. The longer first word makes it 9 +
// 1 + 5 = 15, so "world" has to open a turn of its own, and a change in one segment moves the
// borders of the turns after it.
TEST(TranscriptAssembler, RevisedTextCountsForLaterTurns) {
    TranscriptAssembler assembler(u"session"_s, TranscriptAssembler::Options{.maxTurnCharacters = 12},
                                  {segment(u"a"_s, Speaker::them, u"hello"_s, 0, 1),
                                   segment(u"b"_s, Speaker::them, u"world"_s, 1, 2),
                                   segment(u"c"_s, Speaker::them, u"bbbbbbbbbbbbbbb"_s, 2, 3)});
    EXPECT_EQ(texts(assembler.turns(false)), (QStringList{u"hello world"_s, u"bbbbbbbbbbbbbbb"_s}));
    ASSERT_TRUE(assembler.revise(u"a"_s, u"hellooooo"_s, 0.0));
    EXPECT_EQ(texts(assembler.turns(false)), (QStringList{u"hellooooo"_s, u"world"_s, u"bbbbbbbbbbbbbbb"_s}));
    // A shorter text now fits into the turn before it.
    ASSERT_TRUE(assembler.revise(u"c"_s, u"bbbb"_s, 0.5));
    EXPECT_EQ(texts(assembler.turns(false)), (QStringList{u"hellooooo"_s, u"world bbbb"_s}));
}

// The turns are kept up to date change by change; they must always equal those of an assembler
// built afresh over the same segments.
TEST(TranscriptAssembler, TurnsStayThoseOfAFreshBuildAfterEveryChange) {
    // The fixed seed makes a failing step come back at the same place on the next run.
    QRandomGenerator random(2024);
    TranscriptAssembler::Options options;
    options.maxTurnCharacters = 40;
    options.mergeGap = 1.5;
    // With only five words in use, much of what one side says would look like an echo of the other
    // and be dropped.
    options.suppressEcho = false;
    TranscriptAssembler assembler(u"session"_s, options);
    const QStringList vocabulary = {u"alpha"_s, u"beta"_s, u"gamma"_s, u"delta"_s, u"e\u0301psilon"_s};
    const auto words = [&](int count) {
        QStringList picked;
        for (int i = 0; i < count; ++i) {
            picked.append(vocabulary[random.bounded(qsizetype(vocabulary.size()))]);
        }
        return picked.join(u' ');
    };
    double now = 0;
    for (int step = 0; step < 400; ++step) {
        const Speaker speaker = random.bounded(2) == 0 ? Speaker::me : Speaker::them;
        const auto& segments = assembler.segments();
        switch (random.bounded(6)) {
        case 0:
        case 1:
            now += random.bounded(20) / 10.0;
            // The start lies up to 2.9 s back, so commits also land before segments that are
            // already there and not only at the end.
            assembler.apply(
                update(words(1 + random.bounded(4)), true, now - random.bounded(30) / 10.0, now + 1), speaker,
                0);
            break;
        case 2:
            assembler.append(words(1 + random.bounded(3)), speaker, now - random.bounded(50) / 10.0);
            break;
        case 3:
            if (!segments.isEmpty()) {
                const auto& target = segments[random.bounded(segments.size())];
                // Ends move by up to 3.9 s from the start, well past the merge gap of 1.5, so
                // turns get both joined and split by this.
                assembler.setEnd(target.id, target.startedAt + random.bounded(40) / 10.0);
            }
            break;
        case 4:
            if (!segments.isEmpty()) {
                assembler.revise(segments[random.bounded(segments.size())].id, words(1 + random.bounded(4)),
                                 0.0);
            }
            break;
        case 5:
            if (random.bounded(10) == 0) {
                options.maxTurnCharacters = 20 + random.bounded(60);
                assembler.setOptions(options);
            }
            break;
        }
        // Built from the current segments and options alone, so its turns owe nothing to the
        // history of changes.
        const TranscriptAssembler fresh(u"session"_s, assembler.options(), assembler.segments());
        ASSERT_EQ(assembler.turns(false), fresh.turns(false)) << "step " << step;
    }
    // Guards against a run that compared only a handful of turns and so proved little.
    EXPECT_GT(assembler.turns(false).size(), 20);
}

// A reader that follows the turns by the tail from takeFirstChangedTurn() on must end up with
// all of them, whatever the change: volatile lines, commits in and out of order, echo, revisions,
// moved ends, new options and clearing.
TEST(TranscriptAssembler, TurnsBeforeTheFirstChangedOneStayAsTheyWere) {
    QRandomGenerator random(77);
    TranscriptAssembler::Options options;
    options.maxTurnCharacters = 40;
    options.mergeGap = 1.5;
    TranscriptAssembler assembler(u"session"_s, options);
    const QStringList vocabulary = {u"alpha"_s, u"beta"_s, u"gamma"_s, u"delta"_s, u"epsilon"_s};
    const auto words = [&](int count) {
        QStringList picked;
        for (int i = 0; i < count; ++i) {
            picked.append(vocabulary[random.bounded(qsizetype(vocabulary.size()))]);
        }
        return picked.join(u' ');
    };
    // The reader's own copy. It is brought up to date only from the reported index on, so an index
    // that is too high leaves a stale turn in it.
    QList<TranscriptTurn> followed;
    double now = 0;
    for (int step = 0; step < 600; ++step) {
        const Speaker speaker = random.bounded(2) == 0 ? Speaker::me : Speaker::them;
        const auto& segments = assembler.segments();
        switch (random.bounded(9)) {
        case 0:
        case 1:
            now += random.bounded(20) / 10.0;
            assembler.apply(update(words(1 + random.bounded(4)), false, now - 1, now), speaker, 0);
            break;
        case 2:
        case 3:
            now += random.bounded(20) / 10.0;
            assembler.apply(
                update(words(1 + random.bounded(4)), true, now - random.bounded(30) / 10.0, now + 1), speaker,
                0);
            break;
        case 4:
            // A blank final update takes away the speaker's volatile line, so the list of turns
            // can also get shorter.
            assembler.apply(update(QString(), true, now, now), speaker, 0);
            break;
        case 5:
            assembler.append(words(1 + random.bounded(3)), speaker, now - random.bounded(50) / 10.0);
            break;
        case 6:
            if (!segments.isEmpty()) {
                const auto& target = segments[random.bounded(segments.size())];
                assembler.setEnd(target.id, target.startedAt + random.bounded(40) / 10.0);
            }
            break;
        case 7:
            if (!segments.isEmpty()) {
                assembler.revise(segments[random.bounded(segments.size())].id, words(1 + random.bounded(4)),
                                 0.0);
            }
            break;
        case 8:
            if (random.bounded(8) == 0) {
                options.maxTurnCharacters = 20 + random.bounded(60);
                assembler.setOptions(options);
            } else if (random.bounded(40) == 0) {
                assembler.clear();
            }
            break;
        }
        const auto turns = assembler.turns(true);
        const qsizetype from = assembler.takeFirstChangedTurn();
        // The index has to lie within the old list and the new one, since the old one is cut there
        // and the new one is read from there.
        ASSERT_LE(from, std::min(followed.size(), turns.size())) << "step " << step;
        ASSERT_EQ(followed.mid(0, from), turns.mid(0, from)) << "step " << step;
        ASSERT_EQ(assembler.turnsFrom(from), turns.mid(from)) << "step " << step;
        // What stands before the index is kept from the earlier steps, and the rest is replaced.
        followed = followed.mid(0, from) + assembler.turnsFrom(from);
        // Taking the index also resets it: with no change in between, it is the number of turns,
        // which means that there is nothing to fetch.
        EXPECT_EQ(assembler.takeFirstChangedTurn(), turns.size()) << "step " << step;
    }
    EXPECT_GT(followed.size(), 10);
}

// The first changed turn is the one the change touched, not an earlier one.
TEST(TranscriptAssembler, TheFirstChangedTurnIsWhereTheChangeIs) {
    // Three turns of alternating speakers, so none of them merge and the indexes are 0 to 2.
    // Taking the index once clears the changes made by building, so that a case reports only its
    // own. A result of 3 means that the committed turns are untouched.
    const auto three = [] {
        TranscriptAssembler assembler(u"session"_s,
                                      [] {
                                          TranscriptAssembler::Options options;
                                          options.suppressEcho = false;
                                          return options;
                                      }(),
                                      {segment(u"a"_s, Speaker::me, u"one"_s, 0, 1),
                                       segment(u"b"_s, Speaker::them, u"two"_s, 2, 3),
                                       segment(u"c"_s, Speaker::me, u"three"_s, 4, 5)});
        assembler.takeFirstChangedTurn();
        return assembler;
    };
    const struct {
        const char* what;
        std::function<void(TranscriptAssembler&)> change;
        // The index expected after the change. A commit at the end gives 2 in both rows, even when
        // the new segment opens turn 3: the last turn before it is reported along with it, and a
        // reader fetches that one again unchanged.
        qsizetype from;
    } cases[] = {
        {"nothing", [](TranscriptAssembler&) {}, 3},
        {"an ignored update",
         [](TranscriptAssembler& a) { a.apply(update(u" "_s, false, 6, 7), Speaker::me, 0); }, 3},
        {"a new volatile line",
         [](TranscriptAssembler& a) { a.apply(update(u"four"_s, false, 6, 7), Speaker::them, 0); }, 3},
        {"a longer volatile line",
         [](TranscriptAssembler& a) {
             a.apply(update(u"four"_s, false, 6, 7), Speaker::them, 0);
             // Forgets the first update, so that only the growth of the line is measured.
             a.takeFirstChangedTurn();
             a.apply(update(u"four five"_s, false, 6, 8), Speaker::them, 0);
         },
         3},
        {"a final that joins the last turn",
         [](TranscriptAssembler& a) { a.apply(update(u"four"_s, true, 6, 7), Speaker::me, 0); }, 2},
        {"a final that opens a turn",
         [](TranscriptAssembler& a) { a.apply(update(u"four"_s, true, 6, 7), Speaker::them, 0); }, 2},
        {"a revision of the first segment", [](TranscriptAssembler& a) { a.revise(u"a"_s, u"once"_s, 0); },
         0},
        {"a moved end of the second", [](TranscriptAssembler& a) { a.setEnd(u"b"_s, 3.5); }, 1},
        {"clearing", [](TranscriptAssembler& a) { a.clear(); }, 0},
    };
    for (const auto& c : cases) {
        auto assembler = three();
        c.change(assembler);
        EXPECT_EQ(assembler.takeFirstChangedTurn(), c.from) << c.what;
    }
}

// Some phrases have to be the whole text, apart from case and punctuation: "Thank you." is one,
// "thank you so much" is not. Others are found anywhere inside, so "unsubscribed" matches too.
// "[Music]" counts as a tag, while a sentence that begins with the word does not.
TEST(TranscriptAssembler, TypicalHallucinations) {
    const struct {
        QString text;
        bool expected;
    } cases[] = {
        {u"Thank you."_s, true},
        {u"THANK YOU!!"_s, true},
        {u"bye-bye"_s, true},
        {u"[Music]"_s, true},
        {u"Thanks for watching!"_s, true},
        {u"Please subscribe to my channel"_s, true},
        {u"Subtitles by the community of amara.org"_s, true},
        {u"unsubscribed"_s, true}, // substrings are not bound to word edges
        {u"thank you so much"_s, false},
        {u"you know"_s, false},
        {u"Music theory matters"_s, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TranscriptAssembler::isTypicalHallucination(c.text), c.expected) << c.text.toStdString();
    }
}

// Word similarity is the number of shared words, as a multiset, divided by the smaller word count,
// and 0 for an empty text. Letter similarity takes pairs of neighbouring letters and gives twice
// the shared pairs over the sum of both counts. "night" and "nacht" have four pairs each and share
// only "ht", so 2 * 1 / 8 = 0.25. Texts of one letter have no pairs and give 0.
TEST(TranscriptAssembler, SimilarityMeasures) {
    EXPECT_DOUBLE_EQ(TranscriptAssembler::similarity(u"a b"_s, u""_s), 0);
    EXPECT_DOUBLE_EQ(TranscriptAssembler::similarity(u"a a b"_s, u"b a"_s), 1.0); // over the smaller count
    EXPECT_DOUBLE_EQ(TranscriptAssembler::similarity(u"a b c d"_s, u"a a x"_s), 1.0 / 3); // multiset
    EXPECT_DOUBLE_EQ(TranscriptAssembler::letterSimilarity(u"night"_s, u"nacht"_s), 0.25);
    EXPECT_DOUBLE_EQ(TranscriptAssembler::letterSimilarity(u"ab cd"_s, u"ABCD"_s), 1.0); // across word edges
    EXPECT_DOUBLE_EQ(TranscriptAssembler::letterSimilarity(u"aaa"_s, u"aa"_s), 2.0 * 1 / 3);
    EXPECT_DOUBLE_EQ(TranscriptAssembler::letterSimilarity(u"e\u0301x"_s, u"\u00E9x"_s), 1.0);
    EXPECT_DOUBLE_EQ(TranscriptAssembler::letterSimilarity(u"a"_s, u"b"_s), 0);
}

TEST(TranscriptAssembler, TextHelpers) {
    EXPECT_EQ(TranscriptAssembler::clean(u"\t hello \u00A0\n  world \u2028"_s), u"hello world"_s);
    EXPECT_EQ(TranscriptAssembler::clean(u" \n "_s), QString());
    // A tag ends at the first closing bracket, so of the nested one "[a [b]" is removed and " c]"
    // stays.
    EXPECT_EQ(TranscriptAssembler::withoutSoundTags(u"[Music] so [ laughs ]what [a [b] c]"_s),
              u"so what c]"_s);

    // Serves as the expected piece in the next check; the pattern proves that no mark, apostrophe
    // or Devanagari letter is left in it.
    const QString latin = TranscriptAssembler::latinised(u"\u0928\u092E\u0938\u094D\u0924\u0947"_s);
    EXPECT_TRUE(QRegularExpression(u"^[a-z]+$"_s).match(latin).hasMatch()) << latin.toStdString();
    // Only the Devanagari words are replaced. The double space and the tab around them stay as
    // they are, and so do other scripts and accents in the text below.
    EXPECT_EQ(TranscriptAssembler::latinised(u"hello  \u0928\u092E\u0938\u094D\u0924\u0947 world\tok"_s),
              u"hello  "_s + latin + u" world\tok"_s);
    const QString unchanged = u"caf\u00E9  \u0645\u0631\u062D\u0628\u0627 it's"_s;
    EXPECT_EQ(TranscriptAssembler::latinised(unchanged), unchanged);
    // Any-Latin writes "ka'aba kyā"; apostrophes and accents go.
    EXPECT_EQ(TranscriptAssembler::latinised(u"\u0915\u0905\u092C \u0915\u094D\u092F\u093E"_s),
              u"kaaba kya"_s);
}

TEST(TranscriptAssembler, OptionsDefaults) {
    const TranscriptAssembler assembler(u"session"_s);
    // The merging and echo cases above run on these defaults: a gap of 3.5 s, 700 characters, echo
    // suppression on, a window of 8 s and a share of 0.72. Changing a default means working out
    // their numbers again.
    EXPECT_EQ(assembler.options(), (TranscriptAssembler::Options{3.5, 700, true, 8.0, 0.72}));
    EXPECT_EQ(assembler.sessionID(), u"session"_s);
}

} // namespace
