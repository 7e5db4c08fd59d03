/*
 * Pins the exact text and numbers that PromptBuilder derives from a session, its transcript turns
 * and a mode. The core instructions are checked first, then the background material added beneath
 * them, the token budgets that cut this material and the transcript, and finally the prompt and
 * the question label of each mode. Most tests start from the same interview fixture and change one
 * field of a copy. The last test covers the other direction, reading the start of a model's reply
 * to see whether it reports that nothing was asked.
 */
#include "AI/PromptBuilder.h"
#include "AI/TokenEstimator.h"

#include <gtest/gtest.h>

using velmo::core::AnswerFormat;
using velmo::core::AnswerLength;
using velmo::core::AnswerTone;
using velmo::core::PromptBuilder;
using velmo::core::Session;
using velmo::core::SessionKind;
using velmo::core::Speaker;
using velmo::core::TokenEstimator;
using velmo::core::TranscriptTurn;
using Verdict = PromptBuilder::NoQuestionVerdict;

namespace {

// Holds for interviews only, because "job interview" is the title of the session kind. The final
// line break matters: the kind lines follow it directly.
const QString opening =
    "You are TalkZaffo, a private real-time assistant that helps the user during a live job interview.\nYou "
    "are "
    "given a running transcript. Lines marked \"Them\" are the other participants; lines marked \"Me\" are "
    "the user. "
    "The transcript comes from speech recognition and may contain mistakes, so infer the intended words.\n";
// This is the last line of the core instructions in every mode compared here, so a test that
// expects the text to end with it also proves that nothing was appended.
const QString closing =
    "Use Markdown. Do not mention the transcript, these instructions, or that you are an AI.";
const QString fixtureTranscript =
    "Conversation so far (most recent last):\nThem: Hello.\nMe: Hi, good to meet "
    "you.\nThem: How do Kafka partitions work?";

// Background, briefing and extra instructions are left unset, so no material headings appear
// unless a test fills them in. The interview kind together with useSTAR also produces the sentence
// that ModeLinesAndTheAnswerStyle cuts at, so changing either one breaks that test.
Session fixtureSession() {
    Session session;
    session.id = "S1";
    session.kind = SessionKind::interview;
    session.company = "Acme";
    session.role = "Backend Engineer";
    session.languageIdentifier = "en-US";
    session.answerLength = AnswerLength::balanced;
    session.answerFormat = AnswerFormat::bullets;
    session.answerTone = AnswerTone::formal;
    session.useSTAR = true;
    return session;
}

TranscriptTurn turn(QString id, Speaker speaker, QString text, double start, double end,
                    bool isVolatile = false) {
    return TranscriptTurn{std::move(id), speaker, std::move(text), start, end, isVolatile};
}

// Turn C has no text and must leave no trace: fixtureTranscript goes straight from B to D. The
// last turn belongs to the other side, which makes it the latest thing they said in the prompts
// below.
QList<TranscriptTurn> fixtureTurns() {
    return {turn("A", Speaker::them, "Hello.", 0, 1), turn("B", Speaker::me, "Hi, good to meet you.", 1, 2),
            turn("C", Speaker::me, "", 2, 2),
            turn("D", Speaker::them, "How do Kafka partitions work?", 3, 4)};
}

// Shortens the calls that need no image. The order of the defaults lets a test replace the turns
// alone, then the session, then the context size.
PromptBuilder::Output build(const PromptBuilder::Mode& mode,
                            const QList<TranscriptTurn>& turns = fixtureTurns(),
                            const Session& session = fixtureSession(), int context = 4096) {
    return PromptBuilder::build(session, turns, mode, context, std::nullopt);
}

// Fixes the whole order once: opening, kind lines, mode line, format, tone, length, the rules for
// matching the question and not inventing facts, then the closing. The later tests can therefore
// check single sections.
TEST(PromptBuilder, CoreInstructionsOfAnAnswerMode) {
    EXPECT_EQ(
        PromptBuilder::coreInstructions(fixtureSession(), PromptBuilder::AnswerLatest{}),
        opening +
            "The user is the candidate being interviewed for the Backend Engineer role at Acme.\nFor "
            "questions "
            "about past experience, structure the answer as Situation, Task, Action, Result, grounded in the "
            "user's background.\nWrite what the user can say next, in the first person, in English (United "
            "States).\nFormat the response as three to six short bullet points that can be read at a glance, "
            "with no opening paragraph.\nUse a polished, professional tone.\nKeep the whole response to "
            "about "
            "120 words.\nMatch the kind of question. For a factual or technical question, give the correct "
            "answer directly and stop: no personal story, and code only when the question asks for code or "
            "cannot be answered clearly without it. For a question about the user's experience or "
            "motivation, "
            "use specifics from their background rather than generic statements.\nNever invent employers, "
            "figures or credentials that are not given.\n" +
            closing);
}

TEST(PromptBuilder, KindLinesFollowTheSession) {
    struct Case {
        SessionKind kind;
        QString company;
        QString role;
        bool useSTAR;
        QString title;
        QString lines;
    };
    // An empty company or role removes its phrase from the sentence. Only emptiness counts: a
    // company of one space still yields "at", followed by that space and the full stop. The
    // presentation and general rows name Globex to show that these kinds leave the company out.
    const std::vector<Case> cases = {
        {SessionKind::interview, "", "", false, "job interview",
         "The user is the candidate being interviewed.\nFor questions about past experience, give one "
         "concrete "
         "example from the user's background and its outcome."},
        {SessionKind::interview, " ", "", true, "job interview",
         "The user is the candidate being interviewed at  .\nFor questions about past experience, structure "
         "the "
         "answer as Situation, Task, Action, Result, grounded in the user's background."},
        {SessionKind::meeting, "Globex", "", false, "meeting",
         "The user is a participant in this meeting with Globex. Help them contribute accurate, concise "
         "points."},
        {SessionKind::meeting, "", "", false, "meeting",
         "The user is a participant in this meeting. Help them contribute accurate, concise points."},
        {SessionKind::sales, "Globex", "", false, "sales call",
         "The user is leading a sales conversation with Globex. Address objections honestly and tie answers "
         "to the "
         "other side's stated needs."},
        {SessionKind::presentation, "Globex", "", false, "presentation / q&a",
         "The user is presenting and taking questions. Answer audience questions crisply and accurately."},
        {SessionKind::general, "Globex", "", false, "general conversation",
         "Help the user respond well in this conversation."},
    };
    for (const auto& c : cases) {
        Session session = fixtureSession();
        session.kind = c.kind;
        session.company = c.company;
        session.role = c.role;
        session.useSTAR = c.useSTAR;
        // Summary mode is used because its own line begins right after the kind lines. With "the
        // intended words." before them and "Write clear notes in" after them, the check below
        // fails if anything extra slips in on either side.
        const QString core = PromptBuilder::coreInstructions(session, PromptBuilder::Summary{});
        const QString expectedStart =
            "You are TalkZaffo, a private real-time assistant that helps the user during a "
            "live " +
            c.title + ".\n";
        EXPECT_TRUE(core.startsWith(expectedStart)) << core.toStdString();
        EXPECT_TRUE(core.contains("the intended words.\n" + c.lines + "\nWrite clear notes in "))
            << core.toStdString();
    }
}

TEST(PromptBuilder, ModeLinesAndTheAnswerStyle) {
    Session session = fixtureSession();
    session.languageIdentifier = "hi-IN";
    // Returns everything after the first occurrence of the last kind sentence, which is the mode
    // line and what follows it. If that sentence is missing, section() gives an empty string and
    // the comparisons fail. The session is captured by reference, so later changes to its language
    // and style reach the next call.
    const auto tail = [&](const PromptBuilder::Mode& mode) {
        const QString core = PromptBuilder::coreInstructions(session, mode);
        const QString afterKind = core.section("grounded in the user's background.\n", 1);
        return afterKind;
    };
    // These three modes are compared up to the closing, which shows that they carry no format,
    // tone or length lines. Those belong to the modes that write words for the user to say.
    EXPECT_EQ(tail(PromptBuilder::Chat{"Q", ""}),
              "Answer the user's request directly in Hindi (India). Use the "
              "transcript and background only when relevant.\n" +
                  closing);
    EXPECT_EQ(tail(PromptBuilder::Summary{}),
              "Write clear notes in Hindi (India). Use short headed sections and "
              "bullet points. Only include what was actually said.\n" +
                  closing);
    EXPECT_EQ(
        tail(PromptBuilder::PracticeFeedback{}),
        "This was a practice run against an AI playing the other side, so the user wants coaching, not "
        "notes. "
        "Write in Hindi (India), addressing the user as \"you\". Be honest and specific: quote or paraphrase "
        "what they actually said, and never praise something that did not happen.\n" +
            closing);
    // A code with no known language name falls back to a general phrase. The session keeps this
    // code for the rest of the test, so the style checks below expect the same phrase.
    session.languageIdentifier = "zz";
    EXPECT_TRUE(
        tail(PromptBuilder::Summary{}).startsWith("Write clear notes in the conversation's language."));

    struct Style {
        AnswerFormat format;
        AnswerTone tone;
        AnswerLength length;
        QString lines;
    };
    const std::vector<Style> styles = {
        {AnswerFormat::scriptAndBullets, AnswerTone::casual, AnswerLength::brief,
         "Start with the direct answer in one or two sentences the user can say as written, then add a few "
         "short "
         "bullet points only if they add substance.\nUse a relaxed, conversational tone.\nKeep the whole "
         "response "
         "under about 60 words."},
        {AnswerFormat::script, AnswerTone::simple, AnswerLength::detailed,
         "Write a natural spoken script in short paragraphs that the user can read aloud. Do not use bullet "
         "points.\nUse plain, everyday words and short sentences.\nYou may use up to about 250 words with "
         "clear "
         "structure."},
    };
    // These are the modes that draft what the user says. Each is combined with both styles, which
    // gives eight checks. The contents of the modes do not matter, as the core instructions do not
    // quote them here.
    const std::vector<PromptBuilder::Mode> answerModes = {
        PromptBuilder::AutoAnswer{"x", false}, PromptBuilder::AnotherAngle{},
        PromptBuilder::Screen{"", false}, PromptBuilder::AnswerLatest{}};
    for (const auto& style : styles) {
        session.answerFormat = style.format;
        session.answerTone = style.tone;
        session.answerLength = style.length;
        for (const auto& mode : answerModes) {
            // The searched text runs from the language phrase to the rule about matching the
            // question, so it proves that format, tone and length stand together in this order
            // with nothing between them.
            EXPECT_TRUE(PromptBuilder::coreInstructions(session, mode)
                            .contains("in the first person, in the conversation's language.\n" + style.lines +
                                      "\nMatch the kind of question."));
        }
    }
}

TEST(PromptBuilder, ReplyLengthAndTemperatureByMode) {
    struct Case {
        PromptBuilder::Mode mode;
        AnswerLength length;
        int maxResponseTokens;
        double temperature;
    };
    // The length setting is not the only influence. Balanced allows 520 tokens for another angle
    // but 700 for a screen, while detailed allows 900 for both a screen and a chat. A summary gets
    // 700 even when detailed, and practice feedback 1100 even when brief. These two also use the
    // lower temperature of 0.2.
    const std::vector<Case> cases = {
        {PromptBuilder::Screen{"", true}, AnswerLength::detailed, 900, 0.4},
        {PromptBuilder::Screen{"", true}, AnswerLength::balanced, 700, 0.4},
        {PromptBuilder::Summary{}, AnswerLength::detailed, 700, 0.2},
        {PromptBuilder::PracticeFeedback{}, AnswerLength::brief, 1100, 0.2},
        {PromptBuilder::AutoAnswer{"x", true}, AnswerLength::brief, 260, 0.4},
        {PromptBuilder::AnotherAngle{}, AnswerLength::balanced, 520, 0.4},
        {PromptBuilder::Chat{"q", ""}, AnswerLength::detailed, 900, 0.4},
        {PromptBuilder::AnswerLatest{}, AnswerLength::brief, 260, 0.4},
    };
    for (const auto& c : cases) {
        Session session = fixtureSession();
        session.answerLength = c.length;
        const auto request = build(c.mode, fixtureTurns(), session).request;
        EXPECT_EQ(request.maxResponseTokens, c.maxResponseTokens);
        EXPECT_DOUBLE_EQ(request.temperature, c.temperature);
    }
}

TEST(PromptBuilder, MaterialIsCleanedAndHeadedByKind) {
    Session session = fixtureSession();
    // With no material in the session nothing follows the closing line, not even an empty heading.
    EXPECT_TRUE(
        build(PromptBuilder::AnswerLatest{}, {}, session).request.instructions.endsWith("\n" + closing));

    // Covers three clean-ups at once. Windows line ends become plain ones, the outer whitespace
    // goes, and the five breaks before "Shipped Kafka." shrink to two, which leaves a single blank
    // line. The single break after "Ten years of Go." stays.
    session.background = "\r\n  Ten years of Go.\r\nLed a team.\r\n\r\n\r\n\r\n\r\nShipped Kafka.  \n";
    session.briefing = "Senior backend role.";
    session.extraInstructions = " Be concise. ";
    const QString instructions = build(PromptBuilder::AnswerLatest{}, {}, session).request.instructions;
    EXPECT_EQ(instructions,
              PromptBuilder::coreInstructions(session, PromptBuilder::AnswerLatest{}) +
                  "\n\n## Your résumé / background\nTen years of Go.\nLed a team.\n\nShipped Kafka."
                  "\n\n## Job description\nSenior backend role.\n\n## Additional guidance from the user\n"
                  "Be concise.");

    // The headings follow the session kind, so the same background now stands under the product
    // heading. Clearing the briefing must remove its heading as well as its text.
    session.kind = SessionKind::sales;
    session.briefing.clear();
    const QString sales = build(PromptBuilder::AnswerLatest{}, {}, session).request.instructions;
    EXPECT_TRUE(sales.contains("\n\n## Your product and pitch\nTen years"));
    EXPECT_FALSE(sales.contains("## Prospect notes"));
}

TEST(PromptBuilder, BudgetsShareTheContext) {
    // Each of these texts has 60,000 characters, so that every share of the budget is exceeded and
    // the cuts become visible.
    const QString words = QString("word ").repeated(12000);
    Session session = fixtureSession();
    session.background = words;
    session.briefing = words;
    session.extraInstructions = words;
    const QList<TranscriptTurn> turns = {turn("A", Speaker::them, words, 0, 1)};
    struct Case {
        int context;
        PromptBuilder::Mode mode;
        QString screenText;
    };
    // The screen text is repeated beside the mode because the expected budgets are computed from
    // it. The long one reaches its cap, whereas the short one is charged only for what it uses.
    const std::vector<Case> cases = {
        {1024, PromptBuilder::AnswerLatest{}, ""},
        {2048, PromptBuilder::AnswerLatest{}, ""},
        {8192, PromptBuilder::Summary{}, ""},
        {32768, PromptBuilder::Screen{words, false}, words},
        {8192, PromptBuilder::Chat{"q", "short screen text"}, "short screen text"},
    };
    for (const auto& c : cases) {
        const QString core = PromptBuilder::coreInstructions(session, c.mode);
        const auto output = PromptBuilder::build(session, turns, c.mode, c.context, std::nullopt);
        // The calculation below mirrors the one under test. A context under 2048 counts as 2048,
        // so the first two rows share one budget. The reply, the core instructions and a reserve
        // of 220 tokens come off first, and at least 400 tokens remain to be shared.
        const int context = std::max(c.context, 2048);
        const int available =
            std::max(context - output.request.maxResponseTokens - TokenEstimator::estimate(core) - 220, 400);
        // Screen text may take up to 38 percent of what is available, and it is paid for before
        // the other shares are worked out. The casts drop fractions, and rounding instead could
        // move a cut by one token.
        const int screenCap = c.screenText.isEmpty() ? 0 : static_cast<int>(available * 0.38);
        const int rest = available - std::min(TokenEstimator::estimate(c.screenText), screenCap);
        // Background, briefing and guidance get 36, 22 and 8 percent of the rest. For a rest of
        // 400 these are 144, 88 and 32 tokens.
        const QString background =
            TokenEstimator::truncateHead(words.trimmed(), static_cast<int>(rest * 0.36));
        const QString briefing = TokenEstimator::truncateHead(words.trimmed(), static_cast<int>(rest * 0.22));
        const QString guidance = TokenEstimator::truncateHead(words.trimmed(), static_cast<int>(rest * 0.08));
        EXPECT_EQ(output.request.instructions, core + "\n\n## Your résumé / background\n" + background +
                                                   "\n\n## Job description\n" + briefing +
                                                   "\n\n## Additional guidance from the user\n" + guidance)
            << c.context;
        // The transcript receives what the cut texts really use up, not a fixed percentage, so
        // material shorter than its share leaves more room for the conversation.
        const int transcriptBudget =
            std::max(rest - TokenEstimator::estimate(background) - TokenEstimator::estimate(briefing) -
                         TokenEstimator::estimate(guidance),
                     160);
        // The first letter is left off on purpose: a chat writes "For context, conversation so
        // far" in lower case, while the other modes begin with a capital.
        EXPECT_TRUE(
            output.request.prompt.contains("onversation so far (most recent last):\n" +
                                           TokenEstimator::truncateTail("Them: " + words, transcriptBudget)))
            << c.context;
    }

    // However long the instructions, the transcript keeps at least 160 tokens.
    Session longWinded = session;
    // The role is quoted in the core instructions, so this pushes them far beyond the context and
    // brings the shared amount down to its minimum of 400.
    longWinded.role = words;
    const auto output = PromptBuilder::build(longWinded, turns, PromptBuilder::Summary{}, 1024, std::nullopt);
    EXPECT_TRUE(output.request.instructions.endsWith("\n\n## Additional guidance from the user\n" +
                                                     TokenEstimator::truncateHead(words.trimmed(), 32)));
    // The three shares come to 144 + 88 + 32 = 264 tokens, which would leave about 136 for the
    // transcript, so the minimum of 160 takes over. The check that follows makes sure this example
    // really reaches that minimum.
    const int transcriptBudget =
        std::max(400 - TokenEstimator::estimate(TokenEstimator::truncateHead(words.trimmed(), 144)) -
                     TokenEstimator::estimate(TokenEstimator::truncateHead(words.trimmed(), 88)) -
                     TokenEstimator::estimate(TokenEstimator::truncateHead(words.trimmed(), 32)),
                 160);
    EXPECT_EQ(transcriptBudget, 160);
    // The blank line after the cut transcript shows that it ends there and that the summary
    // request still follows.
    EXPECT_TRUE(output.request.prompt.startsWith("Conversation so far (most recent last):\n" +
                                                 TokenEstimator::truncateTail("Them: " + words, 160) +
                                                 "\n\n"));
}

TEST(PromptBuilder, PromptsAndQuestionsOfEveryMode) {
    // Quotes turn D, the last one spoken by the other side. Auto answers do not use it: they quote
    // the remarks carried by the mode.
    const QString latest = "The latest thing they said: \"How do Kafka partitions work?\"";
    struct Case {
        PromptBuilder::Mode mode;
        QString prompt;
        QString question;
    };
    // The order of the parts depends on the mode. Most begin with the transcript, a screen puts
    // its text first, and a chat opens with the request and adds the conversation as context. The
    // flag of an auto answer replaces the closing request with the no-question instruction. The
    // question is a label for the answer: the remarks, the latest turn of the other side, the chat
    // text, or a fixed title.
    const std::vector<Case> cases = {
        {PromptBuilder::AutoAnswer{"So. Kafka partitions.", false},
         fixtureTranscript +
             "\n\nTheir latest remarks: \"So. Kafka partitions.\"\n\nWrite what I should say now.",
         "So. Kafka partitions."},
        {PromptBuilder::AutoAnswer{"Kafka partitions.", true},
         fixtureTranscript + "\n\nTheir latest remarks: \"Kafka partitions.\"\n\n" +
             PromptBuilder::noQuestionInstruction(),
         "Kafka partitions."},
        {PromptBuilder::AnswerLatest{},
         fixtureTranscript + "\n\n" + latest + "\n\nWrite what I should say now.",
         "How do Kafka partitions work?"},
        {PromptBuilder::AnotherAngle{"Partitions split a topic."},
         fixtureTranscript + "\n\n" + latest +
             "\n\nI already have this answer:\nPartitions split a topic.\n\nGive me a different response: "
             "take "
             "another angle, a different example, or go one level deeper. Do not repeat the earlier answer.",
         "How do Kafka partitions work?"},
        {PromptBuilder::Screen{"def f(): pass", true},
         "Text currently visible on my screen (a screenshot is also attached):\n\"\"\"\ndef f(): "
         "pass\n\"\"\"\n\n" +
             fixtureTranscript +
             "\n\nHelp me with what is on screen. If it shows a question, problem or task, solve it: give "
             "the final "
             "answer or working code first, then a short explanation. If it is a coding problem, state the "
             "approach "
             "and its time and space complexity.",
         "What is on screen"},
        {PromptBuilder::Chat{"What should I ask them?", "Roadmap 2025"},
         "My request: What should I ask them?\n\nText visible in the screenshot I attached:\n\"\"\"\nRoadmap "
         "2025\n\"\"\"\n\nFor context, conversation so far (most recent last):\nThem: Hello.\nMe: Hi, good "
         "to meet "
         "you.\nThem: How do Kafka partitions work?",
         "What should I ask them?"},
        {PromptBuilder::Summary{},
         fixtureTranscript +
             "\n\nSummarise this conversation for my notes with these short sections: Key points, "
             "Questions I was asked (with how I answered), Decisions and commitments, Follow-ups for "
             "me.",
         "Session summary"},
        {PromptBuilder::PracticeFeedback{},
         fixtureTranscript +
             "\n\nCoach me on this practice session with these short sections: Overall (two sentences and a "
             "score "
             "out of 10), What worked, What to improve (the three most important points, each tied to "
             "something I "
             "said), Stronger answers (rewrite my two weakest answers the way I could have given them), "
             "Cross-questions (how I held up when pushed for detail), Coding exercise (only if there was "
             "one: my "
             "approach, correctness, time and space complexity, code quality, and how clearly I explained "
             "it), "
             "Before the real thing (two or three things to prepare).",
         "Practice feedback"},
    };
    for (const auto& c : cases) {
        const auto output = build(c.mode);
        EXPECT_EQ(output.request.prompt, c.prompt);
        EXPECT_EQ(output.question, c.question);
    }
}

TEST(PromptBuilder, PromptsWithoutTurns) {
    struct Case {
        PromptBuilder::Mode mode;
        QString prompt;
        QString question;
    };
    // Another angle with neither a question nor an earlier answer leaves its middle part empty,
    // hence four line breaks in a row. A screen does not mention the missing conversation. The
    // chat text keeps its leading spaces in the prompt, and its label keeps both ends untouched.
    const std::vector<Case> cases = {
        {PromptBuilder::AnswerLatest{},
         "The conversation has not started yet.\n\nNothing has been asked yet.\n\nWrite what I should say "
         "now.",
         "Latest point in the conversation"},
        {PromptBuilder::AnotherAngle{},
         "The conversation has not started yet.\n\n\n\nGive me a different response: take another angle, a "
         "different example, or go one level deeper. Do not repeat the earlier answer.",
         "Latest point in the conversation"},
        {PromptBuilder::Screen{"", true},
         "A screenshot of my screen is attached.\n\nHelp me with what is on screen.", "What is on screen"},
        {PromptBuilder::Screen{"", false},
         "No text could be read from the screen.\n\nHelp me with what is on screen.", "What is on screen"},
        {PromptBuilder::Chat{"  Is my plan good?  ", ""}, "My request:   Is my plan good?",
         "  Is my plan good?  "},
    };
    for (const auto& c : cases) {
        const auto output = build(c.mode, {});
        // Only the start is compared, because the screen prompts go on with the full task wording
        // already checked above.
        EXPECT_TRUE(output.request.prompt.startsWith(c.prompt)) << output.request.prompt.toStdString();
        EXPECT_EQ(output.question, c.question);
    }
    // Compared in full to show that a chat without turns or screen text gets no context section at
    // all.
    EXPECT_EQ(build(PromptBuilder::Chat{"Is my plan good?", ""}, {}).request.prompt,
              "My request: Is my plan good?");
}

TEST(PromptBuilder, TheImagePassesThroughUntouched) {
    // These bytes are not a complete picture, so a build that decoded or re-encoded them could not
    // return them unchanged.
    const QByteArray image("\xFF\xD8 not looked at");
    const auto output =
        PromptBuilder::build(fixtureSession(), {}, PromptBuilder::Screen{"", false}, 4096, image);
    EXPECT_EQ(output.request.imageJPEG, image);
    // The wording follows the flag in the mode, not the image passed beside it. With the flag
    // false the prompt does not mention an attachment.
    EXPECT_TRUE(output.request.prompt.startsWith("No text could be read from the screen."));
    EXPECT_FALSE(build(PromptBuilder::AnswerLatest{}).request.imageJPEG);
}

TEST(PromptBuilder, AutoAnswerIsShownUnderItsLastThreeSentences) {
    struct Case {
        QString remarks;
        QString question;
    };
    // Of five sentences the first two are dropped. A line break inside a sentence becomes a space,
    // an ending without punctuation still counts as a sentence, and blank remarks give an empty
    // label.
    const std::vector<Case> cases = {
        {"One. Two. Three. Four? Five!", "Three. Four? Five!"},
        {"First line\nsecond line. And more", "First line second line. And more"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(build(PromptBuilder::AutoAnswer{c.remarks, false}).question, c.question);
    }
}

TEST(PromptBuilder, NoQuestionVerdictReadsTheStartOfTheReply) {
    struct Case {
        QString text;
        Verdict verdict;
    };
    // Case is ignored, as are leading spaces, quotes, backticks, asterisks and underscores, and a
    // space, hyphen or underscore may join the two words. Text that could still grow into the
    // marker stays undecided, so "NO" waits while "Not really" is already an answer at its third
    // letter. A leading list dash is not skipped, which makes the last row an answer.
    const std::vector<Case> cases = {
        {"  **No question", Verdict::noQuestion},
        {"no-question.", Verdict::noQuestion},
        {"NO QUESTION", Verdict::noQuestion},
        {"\nNO_QUESTION", Verdict::noQuestion},
        {"“NO_QUESTION”", Verdict::noQuestion},
        {"`_NO_QUESTION_`", Verdict::noQuestion},
        {"NO", Verdict::undecided},
        {"NO_QU", Verdict::undecided},
        {"  \"'", Verdict::undecided},
        {"", Verdict::undecided},
        {"Not really", Verdict::answer},
        {"Kafka partitions split a topic.", Verdict::answer},
        {"- NO_QUESTION", Verdict::answer},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PromptBuilder::noQuestionVerdict(c.text), c.verdict) << c.text.toStdString();
    }
    // The instruction must ask for the same marker that the verdict looks for, otherwise an
    // obedient reply would be shown as an answer.
    EXPECT_EQ(PromptBuilder::noQuestionMarker(), "NO_QUESTION");
    EXPECT_TRUE(
        PromptBuilder::noQuestionInstruction().contains("reply with exactly NO_QUESTION and nothing else."));
}

} // namespace
