/*
 * Takes the model through writing session notes, copying a transcript and exporting it, and checks
 * the banner, the signals and what ended up in the database, clipboard or file. Segments and old
 * notes are stored first, then the model is made and called. An answer arrives in stages,
 * availability check, request, then text, and the tests play each stage by hand, running the
 * pending work in between. Failures are injected at different stages to show that existing notes
 * and files survive them.
 */
#include "AppModelFixture.h"
#include "support/FileSizeLimit.h"

#include <AI/AnswerEngineError.h>
#include <Export/SessionExporter.h>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace velmo;
using namespace velmo::app;
using namespace Qt::StringLiterals;
using core::AIMessageKind;
using core::EngineAvailability;
using core::Speaker;

namespace {

class NotesTest : public test::AppModelFixture {
protected:
    // The base fixture is complete by the time members are initialised, so the session can already
    // be stored in its database here.
    NotesTest() : session(storedSession(u"s"_s, core::SessionStatus::ended)) {}

    // A failed read is recorded as a test failure and gives an empty list, so callers must check
    // the size before indexing.
    std::vector<core::AIMessage> summaries() {
        std::vector<core::AIMessage> found;
        const auto messages = database->messages(session.id);
        EXPECT_TRUE(messages);
        if (!messages)
            return found;
        for (const auto& message : *messages)
            if (message.kind == AIMessageKind::summary)
                found.push_back(message);
        return found;
    }

    // The id is built from the content, so two old notes in one database need different texts. The
    // creation time lies before the present, which tells old notes from freshly written ones.
    void storeSummary(const QString& question, const QString& content) {
        ASSERT_TRUE(database->saveMessage({u"old-"_s + content, session.id, AIMessageKind::summary, question,
                                           content, core::AIMessageStatus::complete, u"engine"_s,
                                           std::nullopt, time.now() - 5}));
    }

    // Lets the newest engine pass its check and give `text` as the whole answer.
    void answer(const QString& text) {
        // The order matters: the engine is asked only when pending work runs, and the request
        // follows a passed check. A failed ASSERT in here leaves this helper only, not the calling
        // test.
        time.runPending();
        ASSERT_FALSE(engines->engines.empty());
        auto& engine = *engines->engines.back();
        ASSERT_EQ(engine.checks.size(), 1u);
        engine.checks[0].complete(EngineAvailability::ready());
        time.runPending();
        // Splits the text after three characters, "New notes" into "New" and " notes", so the
        // model has to join the pieces.
        engine.scripted.reply({text.left(3), text.mid(3)});
        time.runPending();
    }

    core::Session session;
};

TEST_F(NotesTest, NotesAreWrittenOnceAndReplaceTheOldOnes) {
    storeSegment(session.id, Speaker::them, u"What is your plan?"_s, 1);
    storeSummary(u"Session summary"_s, u"old notes"_s);
    const auto model = makeModel();
    QStringList changed;
    QObject::connect(model.get(), &AppModel::messagesChanged,
                     [&](const QString& id) { changed.push_back(id); });
    int finished = 0;
    const auto revision = model->dataRevision();

    model->generateSummary(session, std::nullopt, [&] { ++finished; });
    // Asking again while the notes are being written starts nothing new. The second callback runs
    // at once, making the count 1, and the first waits for the answer, making it 2.
    model->generateSummary(session, std::nullopt, [&] { ++finished; });
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(model->summarising().contains(session.id));
    answer(u"New notes"_s);

    ASSERT_EQ(engines->engines.size(), 1u);
    EXPECT_EQ(engines->engines[0]->scripted.requests().size(), 1);
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(model->summarising().contains(session.id));
    EXPECT_EQ(changed, QStringList{session.id});
    EXPECT_GT(model->dataRevision(), revision);
    const auto stored = summaries();
    // One message left means that the old notes were replaced, not joined by the new ones.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].content, u"New notes"_s);
    EXPECT_EQ(stored[0].question, u"Session summary"_s);
    EXPECT_EQ(stored[0].status, core::AIMessageStatus::complete);
    EXPECT_EQ(stored[0].engineName, u"on-device"_s);
    EXPECT_EQ(stored[0].createdAt, time.now());
    EXPECT_FALSE(stored[0].errorText);
}

TEST_F(NotesTest, PracticeFeedbackIsRewrittenAsPracticeFeedback) {
    storeSegment(session.id, Speaker::me, u"I would start with the data."_s, 1);
    // This question is what marks the stored text as practice feedback, and the rewrite has to
    // carry it over instead of falling back to "Session summary".
    storeSummary(u"Practice feedback"_s, u"old feedback"_s);
    const auto model = makeModel();

    model->generateSummary(session);
    answer(u"Better feedback"_s);

    const auto stored = summaries();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].question, u"Practice feedback"_s);
    EXPECT_EQ(stored[0].content, u"Better feedback"_s);
}

TEST_F(NotesTest, WithoutATranscriptNothingIsAsked) {
    const auto model = makeModel();
    int summarisingChanges = 0;
    QObject::connect(model.get(), &AppModel::summarisingChanged, [&] { ++summarisingChanges; });

    model->generateSummary(session);

    EXPECT_EQ(model->banner()->text, u"There is no transcript to summarise."_s);
    EXPECT_TRUE(model->banner()->isError);
    // The refusal comes before the session is marked as being summarised, so listeners see no
    // brief on and off.
    EXPECT_EQ(summarisingChanges, 0);
    EXPECT_TRUE(engines->engines.empty());
}

TEST_F(NotesTest, AFailedWritingKeepsTheOldNotes) {
    // Each case breaks the writing at a later point: the check, the request, halfway through the
    // text, and the save. An empty banner means that the message comes from the database and is
    // matched by a fragment.
    const struct {
        const char* name;
        std::function<void()> fail;
        QString banner;
    } cases[] = {
        {"unavailable",
         [this] {
             time.runPending();
             engines->engines.back()->checks.at(0).complete(EngineAvailability::unavailable(u"No model."_s));
         },
         core::AnswerEngineError::unavailable(u"No model."_s).description()},
        {"request failed",
         [this] {
             time.runPending();
             auto& engine = *engines->engines.back();
             engine.checks.at(0).complete(EngineAvailability::ready());
             time.runPending();
             engine.scripted.latestFeed().fail(core::AnswerEngineError::network(u"offline"_s));
             time.runPending();
         },
         core::AnswerEngineError::network(u"offline"_s).description()},
        {"cancelled by the engine",
         [this] {
             time.runPending();
             auto& engine = *engines->engines.back();
             engine.checks.at(0).complete(EngineAvailability::ready());
             time.runPending();
             // Some text has already arrived when the engine cancels; this half must not replace
             // the old notes.
             engine.scripted.latestFeed().send(u"Half of"_s);
             engine.scripted.latestFeed().finishCancelled();
             time.runPending();
         },
         app::AppModel::notesCancelledText},
        {"save refused",
         [this] {
             // Has to happen here, after the old notes are stored, because the refusal would block
             // that insert as well.
             refuse(u"INSERT"_s, u"ai_messages"_s);
             answer(u"Lost notes"_s);
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case lets the same ids be used again. It must be in place before
        // the session is stored and the model made. The engine list is not reset, which is why the
        // cases take the last one.
        database = core::Database::inMemory().value();
        session = storedSession(u"s"_s, core::SessionStatus::ended);
        storeSegment(session.id, Speaker::them, u"Any questions?"_s, 1);
        storeSummary(u"Session summary"_s, u"old notes"_s);
        const auto model = makeModel();

        model->generateSummary(session);
        c.fail();

        ASSERT_TRUE(model->banner());
        EXPECT_TRUE(model->banner()->isError);
        if (!c.banner.isEmpty())
            EXPECT_EQ(model->banner()->text, c.banner);
        else
            EXPECT_TRUE(model->banner()->text.contains(u"disk refused"_s))
                << model->banner()->text.toStdString();
        EXPECT_FALSE(model->summarising().contains(session.id));
        // IF EXISTS is needed because only the last case creates this trigger.
        ASSERT_TRUE(database->connection().execute(u"DROP TRIGGER IF EXISTS refuse_INSERT_ai_messages"_s));
        const auto stored = summaries();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].content, u"old notes"_s);
    }
}

TEST_F(NotesTest, TheCloudWithoutSignInAsksNoEngine) {
    storeSegment(session.id, Speaker::them, u"Any questions?"_s, 1);
    config.engine = core::EngineChoice::cloud;
    makeAccount();
    const auto model = makeModel();
    settings.setEngine(core::EngineChoice::cloud);
    // Drops whatever engines were listed during setup, so the final check counts only those made
    // for the summary.
    engines->engines.clear();

    model->generateSummary(session);
    // Gives queued work its chance to create an engine; without this the empty list would prove
    // less.
    time.runPending();

    EXPECT_EQ(model->banner()->text, u"Sign in to use TalkZaffo AI."_s);
    EXPECT_FALSE(model->summarising().contains(session.id));
    EXPECT_TRUE(engines->engines.empty());
}

TEST_F(NotesTest, TheTranscriptIsCopiedAsThemAndYouLines) {
    storeSegment(session.id, Speaker::them, u"How are you?"_s, 1);
    storeSegment(session.id, Speaker::me, u"Fine, thanks."_s, 3);
    storeSegment(session.id, Speaker::them, u"Let us begin."_s, 5);
    const auto empty = storedSession(u"empty"_s);
    const auto model = makeModel();

    model->copyTranscript(session);
    // A session without segments still copies, putting an empty text on the clipboard and raising
    // no error. QString() compares equal to any empty string.
    model->copyTranscript(empty);

    EXPECT_EQ(clipboard->texts,
              (QStringList{u"Them: How are you?\nYou: Fine, thanks.\nThem: Let us begin."_s, QString()}));
    EXPECT_EQ(model->banner()->text, u"Transcript copied"_s);
    EXPECT_FALSE(model->banner()->isError);
}

TEST_F(NotesTest, AnExportIsWrittenWhereTheUserChose) {
    storeSegment(session.id, Speaker::them, u"Hello"_s, 1);
    QTemporaryDir dir;
    const auto model = makeModel();
    // The expected name and text are built with the machine's own zone, so the test does not
    // depend on where it runs.
    const auto zone = QTimeZone::systemTimeZone();

    // No path has been set yet, so the export ends without a file or a banner, but the suggested
    // name was already asked for.
    model->exportSession(session, core::ExportFormat::markdown);
    EXPECT_FALSE(model->banner());
    EXPECT_EQ(saveLocations->suggested, QStringList{core::SessionExporter::suggestedFileName(
                                            session, core::ExportFormat::markdown, zone)});

    saveLocations->path = dir.filePath(u"notes.md"_s);
    model->exportSession(session, core::ExportFormat::markdown);
    EXPECT_EQ(model->banner()->text, u"Exported to notes.md"_s);
    QFile written(*saveLocations->path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const auto segments = database->segments(session.id).value();
    EXPECT_EQ(
        QString::fromUtf8(written.readAll()),
        core::SessionExporter::markdown(session, QList(segments.begin(), segments.end()), {}, zone, time));

    // The folder "missing" does not exist in the temporary directory, so the file cannot be
    // created. Only the start of the banner is compared, leaving the reason open.
    saveLocations->path = dir.filePath(u"missing/notes.md"_s);
    model->exportSession(session, core::ExportFormat::plainText);
    EXPECT_TRUE(model->banner()->isError);
    EXPECT_TRUE(model->banner()->text.startsWith(u"The export failed: "_s));
}

TEST_F(NotesTest, AnExportTheDiskHasNoRoomForIsReportedAndTheOldFileKept) {
    // 200 lines of 37 characters are 7400 bytes before any markup, well over the 4096 allowed
    // below.
    for (int index = 0; index < 200; ++index)
        storeSegment(session.id, Speaker::them, u"A long enough line of the transcript."_s, index);
    QTemporaryDir dir;
    saveLocations->path = dir.filePath(u"notes.md"_s);
    {
        QFile earlier(*saveLocations->path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the export of yesterday");
    }
    const auto model = makeModel();
    {
        // The limit lasts only for this block, so it covers the export and nothing after it.
        test::FileSizeLimit full(4096);
        model->exportSession(session, core::ExportFormat::markdown);
    }
    ASSERT_TRUE(model->banner());
    EXPECT_TRUE(model->banner()->isError);
    EXPECT_TRUE(model->banner()->text.startsWith(u"The export failed: Could not save "_s))
        << model->banner()->text.toStdString();
    QFile kept(*saveLocations->path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The old content must be complete, which rules out an export that empties the target first
    // and then runs out of room.
    EXPECT_EQ(kept.readAll(), "the export of yesterday");
}

TEST_F(NotesTest, TheLanguageListIsLoadedOnceAfterStart) {
    const auto model = makeModel();
    // Construction only queues the loading, so the list is empty until pending work runs.
    EXPECT_TRUE(model->languages().isEmpty());
    time.runPending();
    EXPECT_EQ(model->languages(), LanguageOption::make({u"en-US"_s}, {u"en-US"_s}));
}

} // namespace
