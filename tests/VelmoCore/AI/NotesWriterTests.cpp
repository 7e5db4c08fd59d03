/*
 * Runs a NotesWriter against an in-memory database, a scripted engine and a virtual clock, and
 * checks which messages are stored after a success, a refused database write and an unavailable
 * engine. The fixture saves one old summary and one answer, and its write helper drives a writer
 * through to its report. The database and the engine are shared with the writer, so a test can add
 * a trigger or change the availability beforehand and read the rows afterwards.
 */
#include "AI/NotesWriter.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedAnswerEngine.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::core;
using namespace Qt::StringLiterals;

namespace {

class NotesWriterTest : public ::testing::Test {
protected:
    NotesWriterTest() : database(Database::inMemory().value()) {
        session.id = u"s"_s;
        session.title = u"Call"_s;
        session.createdAt = time.now();
        EXPECT_TRUE(database->saveSession(session));
        // One summary that new notes should replace, and one answer that must survive. A test that
        // expects no change compares against these two contents in this order.
        EXPECT_TRUE(database->saveMessage(message(u"old-notes"_s, AIMessageKind::summary, u"Old notes"_s)));
        EXPECT_TRUE(database->saveMessage(message(u"answer"_s, AIMessageKind::answer, u"An answer"_s)));
        turns.append(TranscriptTurn{});
        turns.back().speaker = Speaker::them;
        turns.back().text = u"What did we agree?"_s;
    }

    AIMessage message(const QString& id, AIMessageKind kind, const QString& content) const {
        return {id,          session.id,   kind,      QString(), content, AIMessageStatus::complete,
                u"engine"_s, std::nullopt, time.now()};
    }

    QStringList storedContents() const {
        QStringList contents;
        const auto messages = database->messages(session.id).value();
        for (const auto& stored : messages)
            contents.append(stored.content);
        return contents;
    }

    // Writes the notes, the engine answering `reply`, and returns what the writer reported.
    std::optional<NotesWriter::Outcome> write(const QStringList& reply) {
        NotesWriter writer(database, engine, time);
        std::optional<NotesWriter::Outcome> outcome;
        // The callback keeps a reference to the local outcome, so both runs of pending work below
        // have to happen before this helper returns.
        writer.write(session, turns, PromptBuilder::Summary{}, [&](NotesWriter::Outcome o) { outcome = o; });
        EXPECT_FALSE(outcome) << "reported inside the call";
        time.runPending();
        // With an unavailable engine no request has been made by now, so there is nothing to reply
        // to and the outcome comes from the writer's own check.
        if (!engine->requests().isEmpty())
            engine->reply(reply);
        time.runPending();
        return outcome;
    }

    // Declared before the engine because the engine's initialiser takes it, and members are built
    // in declaration order.
    test::VirtualTime time;
    std::shared_ptr<Database> database;
    std::shared_ptr<test::ScriptedAnswerEngine> engine = std::make_shared<test::ScriptedAnswerEngine>(time);
    Session session;
    QList<TranscriptTurn> turns;
};

TEST_F(NotesWriterTest, TheNewNotesReplaceTheOldOnesAndKeepTheAnswers) {
    const auto outcome = write({u"New "_s, u"notes"_s});

    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->written);
    EXPECT_FALSE(outcome->error);
    // The two pieces "New " and "notes" are stored as one message. It comes after the older
    // answer, which is why back() below picks the new row.
    EXPECT_EQ(storedContents(), (QStringList{u"An answer"_s, u"New notes"_s}));
    const auto stored = database->messages(session.id).value().back();
    EXPECT_EQ(stored.kind, AIMessageKind::summary);
    EXPECT_EQ(stored.engineName, engine->name());
    EXPECT_EQ(stored.createdAt, time.now());
}

TEST_F(NotesWriterTest, AStoreThatFailsKeepsTheOldNotesAndSaysWhy) {
    for (const auto* operation : {"INSERT", "DELETE"}) {
        // The insert trigger refuses only the new notes, while the delete trigger refuses every
        // row. SQLite offers no NEW row in a delete trigger, so the two conditions have to differ.
        ASSERT_TRUE(database->connection().execute(
            QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON ai_messages WHEN %2 "
                           "BEGIN SELECT RAISE(ABORT, 'disk refused'); END")
                .arg(QLatin1String(operation),
                     QLatin1String(std::string_view(operation) == "DELETE" ? "1"
                                                                           : "NEW.content = 'New notes'"))));
        const auto outcome = write({u"New notes"_s});

        ASSERT_TRUE(outcome) << operation;
        EXPECT_FALSE(outcome->written) << operation;
        ASSERT_TRUE(outcome->error) << operation;
        EXPECT_TRUE(outcome->error->contains(u"disk refused"_s)) << operation;
        // Both rows must be as before whichever statement was refused. In the DELETE pass this
        // also means the new notes may not stay behind next to the old ones.
        EXPECT_EQ(storedContents(), (QStringList{u"Old notes"_s, u"An answer"_s})) << operation;
        // Dropped so that the next pass meets only its own trigger.
        ASSERT_TRUE(database->connection().execute(
            QStringLiteral("DROP TRIGGER refuse_%1").arg(QLatin1String(operation))));
    }
}

TEST_F(NotesWriterTest, AnUnavailableEngineIsNeverAskedAndSaysWhy) {
    engine->setAvailability(EngineAvailability::unavailable(u"No model loaded."_s));

    const auto outcome = write({u"New notes"_s});

    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->written);
    ASSERT_TRUE(outcome->error);
    EXPECT_TRUE(outcome->error->contains(u"No model loaded."_s));
    // An empty request list shows that availability is looked at before the prompt is sent, not
    // after a failed reply.
    EXPECT_TRUE(engine->requests().isEmpty());
    EXPECT_EQ(storedContents(), (QStringList{u"Old notes"_s, u"An answer"_s}));
}

} // namespace
