/*
 * Checks that the signals of LiveState are enough for a view to keep its own copy of the turns and
 * messages right. FollowingView copies both lists once and from then on changes them only as the
 * signals tell it. A test makes a change, compares the recorded signals with the expected ones
 * where their order matters, and then compares the copies with the real lists. The first test
 * drives LiveState directly, the others go through a live session with a scripted engine, and the
 * last one does so with seeded random steps.
 */
#include "LiveAnswersFixture.h"

#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <utility>

using namespace velmo::core;
using namespace Qt::StringLiterals;
using velmo::test::LiveAnswersFixture;

namespace {

// A view that knows the lists only from the fine-grained signals: each signal copies just what
// it names, so a signal that is missing, extra or names the wrong element leaves it wrong.
class FollowingView {
public:
    // Whatever the state held before is copied here and leaves no events, so build the view after
    // the setup. The connections hold plain pointers to the view and the state and have no
    // receiver to end them: the view must not be moved, and no signal may come once it is gone.
    explicit FollowingView(const LiveState& state) : turns(state.turns()), messages(state.messages()) {
        const auto* s = &state;
        QObject::connect(s, &LiveState::turnAppended, [this, s](qsizetype at) {
            note(u"turn appended %1"_s, at);
            // An append must name the place just past the view's own end. The element is then read
            // from the state, which therefore has to be updated before it signals.
            EXPECT_EQ(at, turns.size());
            turns.append(s->turns().at(at));
        });
        QObject::connect(s, &LiveState::turnChanged, [this, s](qsizetype at) {
            note(u"turn changed %1"_s, at);
            turns[at] = s->turns().at(at);
        });
        QObject::connect(s, &LiveState::turnRemoved, [this](qsizetype at) {
            note(u"turn removed %1"_s, at);
            // The index applies to the view's list as it is at this moment, so several removals
            // have to come from the end. With three turns, 2 then 1 works, but after removing 1
            // there is no index 2 left.
            turns.removeAt(at);
        });
        QObject::connect(s, &LiveState::turnsReset, [this, s] {
            events.append(u"turns reset"_s);
            turns = s->turns();
        });
        // Only counted, never used to refresh the copy, otherwise this signal would hide a missing
        // fine-grained one.
        QObject::connect(s, &LiveState::turnsChanged, [this] { ++turnLists; });
        QObject::connect(s, &LiveState::messageAppended, [this, s](qsizetype at) {
            note(u"message appended %1"_s, at);
            EXPECT_EQ(at, messages.size());
            messages.append(s->messages().at(at));
        });
        QObject::connect(s, &LiveState::messageChanged, [this, s](qsizetype at) {
            note(u"message changed %1"_s, at);
            messages[at] = s->messages().at(at);
        });
        QObject::connect(s, &LiveState::messageContentChanged, [this, s](qsizetype at) {
            note(u"message content changed %1"_s, at);
            // Copies nothing but the content. If another field changed along with it, the copy
            // would stay behind and the comparison would fail.
            messages[at].content = s->messages().at(at).content;
        });
        QObject::connect(s, &LiveState::messageRemoved, [this](qsizetype at) {
            note(u"message removed %1"_s, at);
            messages.removeAt(at);
        });
        QObject::connect(s, &LiveState::messagesReset, [this, s] {
            events.append(u"messages reset"_s);
            messages = s->messages();
        });
    }

    // The signals since the last call, and how many times the whole turn list was sent.
    QStringList take() {
        // Taking also empties the record, so each call sees only what happened since the one
        // before.
        auto taken = std::exchange(events, {});
        if (turnLists > 0) {
            // The count is put last wherever the signal really came, so the expected lists say
            // nothing about its order against the others.
            taken.append(u"turns sent %1"_s.arg(std::exchange(turnLists, 0)));
        }
        return taken;
    }

    QList<TranscriptTurn> turns;
    QList<AIMessage> messages;

private:
    void note(const QString& what, qsizetype at) { events.append(what.arg(at)); }

    QStringList events;
    int turnLists = 0;
};

TEST(LiveStateChanges, ATailTellsEachTurnThatChangedCameOrWent) {
    const auto turn = [](const QString& text) {
        return TranscriptTurn{text, Speaker::me, text, 0, 0, false};
    };
    const QList<TranscriptTurn> held{turn(u"a"_s), turn(u"b"_s), turn(u"c"_s)};
    const struct {
        const char* what;
        // Index of the first turn to replace. It may equal the length, as in the case with 3,
        // where there is nothing left to replace.
        qsizetype from;
        QList<TranscriptTurn> tail;
        QStringList events;
    } cases[] = {
        {"the same tail", 1, {turn(u"b"_s), turn(u"c"_s)}, {}},
        {"nothing after the end", 3, {}, {}},
        {"one changed", 1, {turn(u"B"_s), turn(u"c"_s)}, {u"turn changed 1"_s, u"turns sent 1"_s}},
        {"changed and added",
         2,
         {turn(u"C"_s), turn(u"d"_s), turn(u"e"_s)},
         {u"turn changed 2"_s, u"turn appended 3"_s, u"turn appended 4"_s, u"turns sent 1"_s}},
        {"changed and gone",
         0,
         {turn(u"A"_s)},
         {u"turn changed 0"_s, u"turn removed 2"_s, u"turn removed 1"_s, u"turns sent 1"_s}},
        {"all gone",
         0,
         {},
         {u"turn removed 2"_s, u"turn removed 1"_s, u"turn removed 0"_s, u"turns sent 1"_s}},
    };
    for (const auto& c : cases) {
        LiveState state(Session{});
        // Done before the view exists, so the signals of this call are not among the recorded
        // events.
        state.setTurns(held);
        FollowingView view(state);
        // Turns are compared place by place: a differing one is changed, extra ones are appended
        // and surplus ones are removed from the end. Replacing a, b, c from 0 with only A changes
        // 0, then removes 2 and 1. An equal tail sends no signal at all.
        state.replaceTurnsFrom(c.from, c.tail);
        EXPECT_EQ(view.take(), c.events) << c.what;
        EXPECT_EQ(view.turns, state.turns()) << c.what;
        EXPECT_EQ(state.turns(), held.mid(0, c.from) + c.tail) << c.what;
    }
}

using LiveSessionChanges = LiveAnswersFixture;

TEST_F(LiveSessionChanges, EachIngestTellsTheOneTurnItChanged) {
    auto live = makeAnswering();
    FollowingView view(live->state());
    const struct {
        const char* what;
        SpeechUpdate update;
        Speaker speaker;
        QStringList events;
    } steps[] = {
        {"a first volatile line", {u"Hello there"_s, false, 1, 2}, Speaker::me, {u"turn appended 0"_s}},
        {"the line grows", {u"Hello there my friend"_s, false, 1, 3}, Speaker::me, {u"turn changed 0"_s}},
        {"the line is committed",
         {u"Hello there my friend"_s, true, 1, 3},
         Speaker::me,
         {u"turn changed 0"_s}},
        {"a new line of the same speaker", {u"How are"_s, false, 4, 5}, Speaker::me, {u"turn appended 1"_s}},
        {"which joins the turn before",
         {u"How are you"_s, true, 4, 5},
         Speaker::me,
         {u"turn changed 0"_s, u"turn removed 1"_s}},
        {"the other side starts", {u"Fine thanks"_s, false, 6, 7}, Speaker::them, {u"turn appended 1"_s}},
        {"the same words again", {u"Fine thanks"_s, false, 6, 7}, Speaker::them, {}},
        {"an empty final drops the line", {QString(), true, 7, 7}, Speaker::them, {u"turn removed 1"_s}},
    };
    // The steps build on each other, so their order matters. "How are" gets turn 1 while it is
    // volatile, but once final it joins turn 0 of the same speaker, which changes 0 and removes 1.
    for (const auto& step : steps) {
        live->ingest(step.update, step.speaker);
        auto expected = step.events;
        // However many turns an update touches, the whole list is sent once, and not at all when
        // nothing changed.
        if (!expected.isEmpty()) {
            expected.append(u"turns sent 1"_s);
        }
        EXPECT_EQ(view.take(), expected) << step.what;
        EXPECT_EQ(view.turns, live->state().turns()) << step.what;
    }
}

TEST_F(LiveSessionChanges, AStreamedPieceChangesTheContentOfItsMessageOnly) {
    auto live = makeAnswering();
    live->requestAnswer();
    time.runPending();
    // Completes a first answer, so the streamed one gets index 1 and a signal that names the wrong
    // message would show.
    engine->reply({u"First."_s});
    time.runPending();
    FollowingView view(live->state());

    live->requestAnswer();
    // The message is there as soon as the request is made, before any pending work has run.
    EXPECT_EQ(view.take(), QStringList{u"message appended 1"_s});
    time.runPending();
    engine->latestFeed().send(u"Start "_s);
    time.runPending();
    EXPECT_EQ(view.take(), QStringList{u"message content changed 1"_s});
    engine->latestFeed().send(u"small."_s);
    time.runPending();
    EXPECT_EQ(view.take(), QStringList{u"message content changed 1"_s});
    engine->latestFeed().finish();
    time.runPending();
    // Finishing changes more than the content, so the whole message has to be announced.
    EXPECT_EQ(view.take(), QStringList{u"message changed 1"_s});
    EXPECT_EQ(view.messages, live->state().messages());
    EXPECT_EQ(live->state().messages().at(1).content, u"Start small."_s);
}

TEST_F(LiveSessionChanges, AStreamedPieceTellsTheTextItAddedAtTheEnd) {
    auto live = makeAnswering();
    const LiveState& state = live->state();
    // What a view holds that knows the content only from its start and the tails.
    QString followed;
    QObject::connect(&state, &LiveState::messageAppended,
                     [&](qsizetype at) { followed = state.messages().at(at).content; });
    QObject::connect(&state, &LiveState::messageContentChanged, [&](qsizetype at, const QString& tail) {
        followed += tail;
        // Checked at every signal and not just at the end, so a wrong tail fails at the piece that
        // caused it.
        EXPECT_EQ(followed, state.messages().at(at).content);
    });
    live->requestAnswer();
    time.runPending();
    // The pieces split a line break between its two characters and contain a character that takes
    // two UTF-16 units. Joining the tails has to give the exact content in both cases.
    for (const QString& piece : {u"Start "_s, u"small"_s, u"\r"_s, u"\n\U0001F600"_s, u" done."_s}) {
        engine->latestFeed().send(piece);
        time.runPending();
    }
    EXPECT_EQ(state.messages().at(0).content, u"Start small\r\n\U0001F600 done."_s);
    EXPECT_EQ(followed, state.messages().at(0).content);
}

// A scripted run of speech of both sides (also out of order and as echo), answers that stream,
// fail, are cut off or cleared, and a cleared transcript: after every step the view holds the lists.
TEST_F(LiveSessionChanges, AViewThatFollowsTheChangesHoldsTheLists) {
    const QStringList vocabulary = {u"what"_s,  u"about"_s, u"the"_s, u"cache"_s,
                                    u"queue"_s, u"did"_s,   u"you"_s, u"build"_s};
    // Fixed seeds repeat the same draws on every run. Auto answer is on for seeds 2 and 4 and has
    // to be set before the session is made.
    for (const quint32 seed : {1u, 2u, 3u, 4u, 5u}) {
        settings.setAutoAnswer(seed % 2 == 0);
        auto live = makeAnswering();
        FollowingView view(live->state());
        QRandomGenerator random(seed);
        const auto words = [&] {
            QStringList picked;
            // The count is drawn once, before the loop, and gives one to five words.
            for (int i = 0, count = 1 + random.bounded(5); i < count; ++i) {
                picked.append(vocabulary[random.bounded(qsizetype(vocabulary.size()))]);
            }
            return picked.join(u' ');
        };
        // The time of the speech, moved on by the updates themselves and separate from the virtual
        // clock.
        double now = 1;
        qsizetype mostTurns = 0;
        qsizetype mostMessages = 0;
        for (int step = 0; step < 300; ++step) {
            const Speaker speaker = random.bounded(2) == 0 ? Speaker::me : Speaker::them;
            switch (random.bounded(12)) {
            case 0:
            case 1:
            case 2:
                now += random.bounded(10) / 10.0;
                live->ingest({words(), false, now - 1, now}, speaker);
                break;
            case 3:
            case 4:
                now += random.bounded(30) / 10.0;
                // A final line starts 1 to 4.9 seconds before it ends, so it can begin earlier
                // than lines already taken in.
                live->ingest({words(), true, now - 1 - random.bounded(40) / 10.0, now}, speaker);
                break;
            case 5:
                live->ingest({QString(), true, now, now}, speaker);
                break;
            case 6:
                live->requestAnswer();
                break;
            case 7:
            case 8:
                if (live->state().isGenerating() && !engine->requests().isEmpty()) {
                    engine->latestFeed().send(words() + u' ');
                }
                break;
            case 9:
                if (live->state().isGenerating() && !engine->requests().isEmpty()) {
                    // Of four equal draws one fails, one is cancelled and two finish normally.
                    switch (random.bounded(4)) {
                    case 0:
                        engine->latestFeed().fail(AnswerEngineError::network(u"down"_s));
                        break;
                    case 1:
                        engine->latestFeed().finishCancelled();
                        break;
                    default:
                        engine->latestFeed().finish();
                    }
                }
                break;
            case 10:
                live->cancelGeneration();
                break;
            case 11:
                // Clearing is kept rare so the lists can grow: the transcript goes in one of ten
                // draws here, which is about one step in 120.
                if (random.bounded(10) == 0) {
                    live->clearTranscript();
                } else if (random.bounded(5) == 0) {
                    live->clearAnswers();
                } else {
                    live->requestAnotherAngle();
                }
                break;
            }
            // Moves on by 0 to 1.9 seconds, so pending work and timers fall at varying points
            // between the steps.
            time.advance(random.bounded(20) / 10.0);
            // Stops at the first difference, since later ones would only follow from it. The seed
            // and step say where to look.
            ASSERT_EQ(view.turns, live->state().turns()) << "seed " << seed << " step " << step;
            ASSERT_EQ(view.messages, live->state().messages()) << "seed " << seed << " step " << step;
            mostTurns = std::max(mostTurns, view.turns.size());
            mostMessages = std::max(mostMessages, view.messages.size());
        }
        // Guards against a run that proves little: at some step there must have been at least six
        // turns and three messages.
        EXPECT_GT(mostTurns, 5) << "seed " << seed;
        EXPECT_GT(mostMessages, 2) << "seed " << seed;
    }
}

} // namespace
