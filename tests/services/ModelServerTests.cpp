#include "model-server/ModelServer.h"
#include "model-server/ModelServerReplies.h"
#include "support/EventLoopWait.h"
#include "support/ProcessLiveness.h"

#include <AI/OpenAICompatibleEngine.h>
#include <AI/PromptBuilder.h>
#include <Models/PracticeSetup.h>
#include <Practice/InterviewerPrompt.h>
#include <Practice/PracticeProgress.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace velmo;
using test::ModelServer;
using test::ModelServerReplies;
using test::waitUntil;

namespace {

core::Session interview() {
    core::Session session;
    session.id = QStringLiteral("s1");
    session.kind = core::SessionKind::interview;
    session.company = QStringLiteral("Corvane Systems");
    session.role = QStringLiteral("Backend Engineer");
    session.languageIdentifier = QStringLiteral("en-US");
    return session;
}

// The body the engine sends for a request: its instructions as the system message.
QByteArray body(const core::AnswerRequest& request) {
    // nlohmann reads a brace list of pairs that begin with a string as an object, and other lists
    // as an array. So the outer list is an object, and `messages` an array of two objects.
    const nlohmann::json json{{"stream", true},
                              {"messages",
                               {{{"role", "system"}, {"content", request.instructions.toStdString()}},
                                {{"role", "user"}, {"content", request.prompt.toStdString()}}}}};
    return QByteArray::fromStdString(json.dump());
}

// Used both for the bodies given to kind() and for the request the engine streams, so recognition
// and streaming are tested with prompts from the same builder.
core::AnswerRequest built(const core::PromptBuilder::Mode& mode) {
    return core::PromptBuilder::build(interview(), {}, mode, 8192, std::nullopt).request;
}

// Only the step varies between calls; with the setup and progress fixed, a different kind of reply
// comes from the step's wording in the prompt.
core::AnswerRequest interviewerTurn(const core::InterviewerStep& step) {
    const core::PracticeSetup setup(QStringLiteral("payments"), core::PracticeRound::technical,
                                    core::PracticeDifficulty::medium, 2, 0, true, QStringLiteral("Go"));
    return core::InterviewerPrompt::request(step, interview(), setup, core::PracticeProgress{}, {},
                                            std::nullopt, std::nullopt, false, false, 8192);
}

// Recognised by the prompts the application really sends, so a change of their wording that
// the server no longer recognises shows here.
TEST(ModelServerRepliesTest, KnowsEachKindOfRequestByItsPrompt) {
    using Kind = ModelServerReplies::Kind;
    EXPECT_EQ(ModelServerReplies::kind(body(built(core::PromptBuilder::AnswerLatest{}))), Kind::answer);
    EXPECT_EQ(ModelServerReplies::kind(body(built(core::PromptBuilder::Chat{QStringLiteral("Next?"), {}}))),
              Kind::chat);
    EXPECT_EQ(ModelServerReplies::kind(body(built(core::PromptBuilder::Summary{}))), Kind::notes);
    EXPECT_EQ(ModelServerReplies::kind(body(built(core::PromptBuilder::PracticeFeedback{}))), Kind::feedback);
    EXPECT_EQ(ModelServerReplies::kind(
                  body(interviewerTurn(core::InterviewerStep::of(core::InterviewerStep::Kind::opening)))),
              Kind::interviewer);
    // A body that cannot be parsed still gets a kind, the plain answer, rather than a failure.
    EXPECT_EQ(ModelServerReplies::kind("not json"), Kind::answer);
}

// Passes the kind directly, so only the choice of format is tested here, not the recognition of
// the request.
TEST(ModelServerRepliesTest, InterviewerFollowsItsReplyFormat) {
    const auto opening =
        body(interviewerTurn(core::InterviewerStep::of(core::InterviewerStep::Kind::opening)));
    const QString first = ModelServerReplies::reply(ModelServerReplies::Kind::interviewer, opening, 0);
    // The same body with the next number must give another text, so the number alone varies the
    // opening.
    const QString second = ModelServerReplies::reply(ModelServerReplies::Kind::interviewer, opening, 1);
    EXPECT_NE(first, second);
    EXPECT_GT(second.size(), 10);

    const auto problem =
        body(interviewerTurn(core::InterviewerStep::of(core::InterviewerStep::Kind::presentProblem)));
    const QString problemReply = ModelServerReplies::reply(ModelServerReplies::Kind::interviewer, problem, 2);
    EXPECT_TRUE(problemReply.startsWith(u"SAY: ")) << problemReply.toStdString();
    EXPECT_TRUE(problemReply.contains(u"\nPROBLEM:\n"));

    // This step leaves the interviewer a choice between a follow-up and the next question, and the
    // reply must state it with a leading tag. It is checked for number 1 only.
    const auto choose = body(interviewerTurn(core::InterviewerStep::crossOrMoveOn(
        core::InterviewerMove{core::InterviewerMove::Kind::question, 2})));
    EXPECT_TRUE(
        ModelServerReplies::reply(ModelServerReplies::Kind::interviewer, choose, 1).startsWith(u"[NEXT] "));

    // Feedback needs no body to produce its text, so an empty one will do.
    EXPECT_GT(ModelServerReplies::reply(ModelServerReplies::Kind::feedback, {}, 0).size(), 200);
}

// The engine of the application, against the server: the model list answers the availability
// check and a reply arrives in several pieces.
TEST(ModelServerTest, ServesTheApplicationsEngine) {
    ModelServer server;
    // The server must listen before its address is read for the configuration below.
    ASSERT_TRUE(server.listen());
    core::ModelServerConfiguration configuration;
    configuration.baseURL = server.baseUrl().toString();
    configuration.model = QString::fromLatin1(ModelServer::modelName);
    core::OpenAICompatibleEngine engine(configuration);

    std::optional<core::EngineAvailability> availability;
    const auto check = engine.availability([&](core::EngineAvailability result) { availability = result; });
    // Fatal on a time-out, because the next line dereferences the optional.
    ASSERT_TRUE(waitUntil([&] { return availability.has_value(); }));
    EXPECT_TRUE(availability->isReady()) << availability->reason().toStdString();

    QStringList pieces;
    std::optional<core::AnswerStream::End> end;
    const auto stream =
        engine.streamAnswer(built(core::PromptBuilder::Chat{QStringLiteral("Next?"), {}}),
                            {.onPiece = [&](const QString& piece) { pieces << piece; },
                             .onEnd = [&](const core::AnswerStream::End& result) { end = result; }});
    // Waits for the end and not for the first piece, so `pieces` is complete when it is counted
    // and joined.
    ASSERT_TRUE(waitUntil([&] { return end.has_value(); }));
    EXPECT_EQ(end->kind, core::AnswerStream::End::Kind::completed);
    EXPECT_GT(pieces.size(), 1);
    // Joining must give back the reply exactly, so a piece lost, repeated or out of order fails.
    // The expected text is chat reply number 0, made here with an empty body.
    EXPECT_EQ(pieces.join(QString()), ModelServerReplies::reply(ModelServerReplies::Kind::chat, {}, 0));
}

TEST(ModelServerTest, ScriptStartsAndStopsTheProgram) {
    QTemporaryDir folder;
    const auto script = [&](const QStringList& arguments) {
        // Blocks until the script exits and returns its exit code. A script that cannot be started
        // gives a negative number, so comparing with 0 catches that too.
        return QProcess::execute(QStringLiteral(VELMO_MODEL_SERVER_SCRIPT), arguments);
    };
    ASSERT_EQ(script({QStringLiteral("start"), QStringLiteral(VELMO_MODEL_SERVER_PROGRAM), folder.path()}),
              0);
    // Read without waiting: `start` may return only once the server's address and process number
    // are in the folder.
    QFile urlFile(folder.filePath(QStringLiteral("url")));
    ASSERT_TRUE(urlFile.open(QIODevice::ReadOnly));
    // The file may end in a line break, which must not become part of the address.
    const QUrl url(QString::fromUtf8(urlFile.readAll().trimmed()));
    EXPECT_EQ(url.host(), QStringLiteral("127.0.0.1"));
    QFile pidFile(folder.filePath(QStringLiteral("pid")));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const QByteArray pid = pidFile.readAll().trimmed();

    core::ModelServerConfiguration configuration;
    configuration.baseURL = url.toString();
    configuration.model = QString::fromLatin1(ModelServer::modelName);
    core::OpenAICompatibleEngine engine(configuration);
    QStringList models;
    const auto listing =
        engine.listModels([&](const core::Expected<QStringList, core::AnswerEngineError>& result) {
            // A failure is stored as a one-item list so that the wait below ends at once and the
            // comparison after it fails with "failed" in its message. An empty list from the
            // server would instead run into the time-out.
            models = result ? *result : QStringList{QStringLiteral("failed")};
        });
    ASSERT_TRUE(waitUntil([&] { return !models.isEmpty(); }));
    EXPECT_EQ(models, QStringList{QString::fromLatin1(ModelServer::modelName)});

    EXPECT_EQ(script({QStringLiteral("stop"), folder.path()}), 0);
    // Polled, since the process may take a moment to disappear after the script has returned.
    EXPECT_TRUE(waitUntil([&] { return !test::isProcessRunning(pid); }));
}

} // namespace
