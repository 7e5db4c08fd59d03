/*
 * Checks the text sent to the language model that plays the interviewer. A request has two parts:
 * the instructions join the persona, the instruction for the current step, the candidate's
 * background and the job description, and the prompt holds the coding problem, the screen text and
 * the interview so far. The tests take the builders one by one, then the whole request, and last
 * how a limited context is shared out between the sections. Many expectations are exact wording,
 * so a change to a prompt has to be made here as well.
 */
#include "AI/TokenEstimator.h"
#include "Practice/InterviewerPrompt.h"

#include <gtest/gtest.h>

using velmo::core::InterviewerMove;
using velmo::core::InterviewerPrompt;
using velmo::core::InterviewerStep;
using velmo::core::PracticeDifficulty;
using velmo::core::PracticeProgress;
using velmo::core::PracticeRound;
using velmo::core::PracticeSetup;
using velmo::core::Session;
using velmo::core::SessionKind;
using velmo::core::Speaker;
using velmo::core::TokenEstimator;
using velmo::core::TranscriptTurn;
using Kind = InterviewerStep::Kind;

namespace {

// Background and briefing are left unset, so requests built from it have neither section unless a
// test fills them in.
Session interviewSession() {
    Session session;
    session.id = "S1";
    session.kind = SessionKind::interview;
    session.company = "Acme";
    session.role = "Backend Engineer";
    session.languageIdentifier = "en-US";
    return session;
}

// Fixes five main questions, two cross-questions and coding in Python, which is where "of 5" and
// "Python" in the expected texts come from. Round and difficulty default to technical and medium.
PracticeSetup setupWith(QString topics, PracticeRound round = PracticeRound::technical,
                        PracticeDifficulty difficulty = PracticeDifficulty::medium) {
    return PracticeSetup(std::move(topics), round, difficulty, 5, 2, true, "Python");
}

// Tests vary the speaker, the text and whether the turn is volatile; the other fields are the same
// for every turn.
TranscriptTurn turn(Speaker speaker, QString text, bool isVolatile = false) {
    return TranscriptTurn{"T", speaker, std::move(text), 0, 0, isVolatile};
}

TEST(InterviewerPrompt, PersonaByKindRoundTopicsAndDifficulty) {
    // "English (United States)" is derived from the session's identifier "en-US".
    const QString talk =
        "Talk the way a real interviewer does on a call: natural spoken English (United States), a "
        "short reaction to what they said (\"Okay.\", \"Got it.\", \"Hmm, interesting.\") and then "
        "your question. Ask exactly one question at a time. No lists, no Markdown, no stage "
        "directions, no quotation marks, at most 45 words unless told otherwise.";
    // The topics are separated by a semicolon here and come out joined with a comma, so the
    // persona is built from the parsed list and not from the raw text.
    const QStringList persona = InterviewerPrompt::persona(interviewSession(), setupWith("Kafka; Go"));
    // The six lines are the role, the topics, the difficulty, the manner of speaking, the ban on
    // teaching and the cross-question rule. Without topics the second line is missing and the
    // later ones move up by one.
    ASSERT_EQ(persona.size(), 6);
    EXPECT_EQ(persona[0],
              "You are an experienced interviewer at Acme running a realistic technical job interview "
              "over a video call for the Backend Engineer role. The user is the candidate. Stay in role "
              "for the whole interview.");
    EXPECT_EQ(persona[1], "The interview covers these topics: Kafka, Go.");
    EXPECT_EQ(persona[2], "Ask how things work, practical scenarios and trade-offs, the level of a mid-level "
                          "engineer interview.");
    EXPECT_EQ(persona[3], talk);
    EXPECT_EQ(persona[4],
              "Never answer your own questions or teach. If the candidate is wrong or vague, do not "
              "correct them; probe instead (\"Are you sure? What happens when…\").");
    // Only the beginning is fixed, so the rest of this line can be reworded without touching the
    // test.
    EXPECT_TRUE(persona[5].startsWith("A cross-question digs into what they just said"));

    // `first` is the whole expected opening line, which depends on the session kind, the company,
    // the role and the round.
    struct Case {
        SessionKind kind;
        QString company;
        QString role;
        PracticeRound round;
        QString first;
    };
    // An empty company or role takes its phrase with it, so no "at" or "for the" is left dangling.
    // The mixed round adds no adjective before "job interview". A sales call uses the company but
    // not the round, a presentation or meeting uses neither, and meeting and general share one
    // sentence.
    const std::vector<Case> cases = {
        {SessionKind::interview, "", "", PracticeRound::mixed,
         "You are an experienced interviewer running a realistic job interview over a video call. The user "
         "is "
         "the candidate. Stay in role for the whole interview."},
        {SessionKind::interview, "", "SRE", PracticeRound::behavioural,
         "You are an experienced interviewer running a realistic behavioural job interview over a video call "
         "for "
         "the SRE role. The user is the candidate. Stay in role for the whole interview."},
        {SessionKind::sales, "Globex", "", PracticeRound::technical,
         "You are a prospective customer from Globex in a realistic practice sales call over video. The user "
         "is "
         "the seller. Raise realistic needs, doubts and objections."},
        {SessionKind::sales, "", "", PracticeRound::technical,
         "You are a prospective customer in a realistic practice sales call over video. The user is the "
         "seller. "
         "Raise realistic needs, doubts and objections."},
        {SessionKind::presentation, "Globex", "", PracticeRound::technical,
         "You are a sharp audience member asking questions after the user's presentation, in a practice "
         "run."},
        {SessionKind::meeting, "Globex", "", PracticeRound::technical,
         "You are the other participant in a realistic practice conversation with the user."},
        {SessionKind::general, "", "", PracticeRound::technical,
         "You are the other participant in a realistic practice conversation with the user."},
    };
    for (const auto& c : cases) {
        Session session = interviewSession();
        session.kind = c.kind;
        session.company = c.company;
        session.role = c.role;
        // These topics consist of separators and white space alone, which must count as no topics
        // at all instead of as a list of empty ones.
        const QStringList lines = InterviewerPrompt::persona(session, setupWith(" ;, \n", c.round));
        ASSERT_EQ(lines.size(), 5) << "no topics line without topics";
        EXPECT_EQ(lines[0], c.first);
    }

    // Index 1 is the difficulty line, because empty topics leave out the line that would otherwise
    // stand there.
    EXPECT_EQ(InterviewerPrompt::persona(
                  interviewSession(), setupWith("", PracticeRound::technical, PracticeDifficulty::easy))[1],
              "Keep questions at fundamentals: definitions, basic usage, simple scenarios.");
    EXPECT_EQ(
        InterviewerPrompt::persona(interviewSession(),
                                   setupWith("", PracticeRound::technical, PracticeDifficulty::hard))[1],
        "Ask in depth: internals, failure modes, debugging under pressure, design at scale and tricky edge "
        "cases, the level of a senior engineer interview.");
    // An identifier that cannot be resolved drops the bracketed region and leaves plain "English".
    // Index 2 is the manner of speaking, again one place earlier for want of topics.
    Session unknownLanguage = interviewSession();
    unknownLanguage.languageIdentifier = "xx-YY";
    EXPECT_TRUE(InterviewerPrompt::persona(unknownLanguage, setupWith(""))[2].startsWith(
        "Talk the way a real interviewer does on a call: natural spoken English, a short"));
}

TEST(InterviewerPrompt, MainQuestionFocusWalksTheTopics) {
    // Without topics the question leans on the job details and the candidate's background instead.
    const QString technicalWithout =
        "make it a technical question that tests the skills this role needs, based on "
        "the job details and the candidate's background.";
    const QString behaviouralWithout =
        "make it a behavioural question about their past experience (ownership, "
        "conflict, failure, pressure, leadership or learning).";
    // `number` counts main questions from 1, as the candidate sees them.
    struct Case {
        int number;
        QString topics;
        PracticeRound round;
        QString focus;
    };
    // The rows fit a walk that starts at question 2: question n takes topic (n - 2) modulo the
    // number of topics, counted from 0. With three topics, question 4 gives 2, Redis, and question
    // 5 gives 3 modulo 3 = 0, Kafka again. Question 1 would fall below 0 and takes the first
    // topic. In a mixed round even numbers are technical and odd ones behavioural, with or without
    // topics: 2, 4 and 6 against 3.
    const std::vector<Case> cases = {
        {2, "Kafka, Go", PracticeRound::mixed, "make it a technical question about Kafka."},
        {3, "Kafka, Go", PracticeRound::mixed,
         "make it a behavioural question about their past experience (ownership, conflict, failure, "
         "pressure, "
         "leadership or learning), ideally involving Go."},
        {4, "Kafka, Go", PracticeRound::mixed, "make it a technical question about Kafka."},
        {1, "Kafka, Go", PracticeRound::technical, "make it a technical question about Kafka."},
        {5, "Kafka, Go, Redis", PracticeRound::technical, "make it a technical question about Kafka."},
        {4, "Kafka, Go, Redis", PracticeRound::technical, "make it a technical question about Redis."},
        {3, "", PracticeRound::technical, technicalWithout},
        {3, "", PracticeRound::behavioural, behaviouralWithout},
        {3, "", PracticeRound::mixed, behaviouralWithout},
        {6, "", PracticeRound::mixed, technicalWithout},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InterviewerPrompt::mainQuestionFocus(c.number, setupWith(c.topics, c.round)), c.focus)
            << c.number << " " << c.topics.toStdString();
    }
}

TEST(InterviewerPrompt, MoveAndStepInstructions) {
    const Session session = interviewSession();
    // Hard, unlike the default, so the coding problem below must name this difficulty.
    const PracticeSetup setup = setupWith("Kafka, Go", PracticeRound::technical, PracticeDifficulty::hard);
    // Question 3 of two topics gives (3 - 2) modulo 2 = 1, the second topic, Go.
    const QString question3 =
        "react briefly to their last answer and ask a new main question: make it a technical "
        "question about Go. This is question 3 of 5.";
    const QString requestScreen =
        "react briefly to their last answer, then say you would like to do a short coding "
        "exercise, and ask them to share their screen and open an editor or online "
        "compiler for Python. Do not give the problem yet.";
    // The two full texts are kept in variables because the step instructions below must contain
    // them word for word.
    EXPECT_EQ(InterviewerPrompt::moveInstruction(InterviewerMove::question(3), setup), question3);
    EXPECT_EQ(InterviewerPrompt::moveInstruction(InterviewerMove::requestScreen(), setup), requestScreen);
    EXPECT_TRUE(InterviewerPrompt::moveInstruction(InterviewerMove::inviteQuestions(), setup)
                    .startsWith("the questions and any coding exercise are now over"));

    // Keeps the session, setup and progress fixed, so each check varies just the step and whether
    // the screen is shared.
    const auto step = [&](const InterviewerStep& s, bool sharing = false) {
        return InterviewerPrompt::stepInstruction(s, session, setup, PracticeProgress{}, sharing);
    };
    // The move's own instruction is placed after the rule for choosing. The two markers let the
    // reply show which way the model went, so their spelling is part of the contract and not mere
    // wording.
    EXPECT_EQ(
        step(InterviewerStep::crossOrMoveOn(InterviewerMove::question(3))),
        "Decide what to do next. If their last answer was weak, vague or incomplete, or opens an interesting "
        "thread, ask one more cross-question about it and start your reply with [FOLLOW-UP]. Otherwise start "
        "your reply with [NEXT] and then: " +
            question3);
    // When there is nothing to choose, the instruction is the move's text alone, without markers.
    EXPECT_EQ(step(InterviewerStep::moveOn(InterviewerMove::requestScreen())), requestScreen);
    // The introduction already counts as question 1, which is why the topics start with question
    // 2.
    EXPECT_EQ(
        step(InterviewerStep::of(Kind::opening)),
        "This is the start. Greet the candidate, introduce yourself in one short sentence (a first name and "
        "your role), and ask them to briefly introduce themselves. This is question 1 of 5.");
    EXPECT_EQ(step(InterviewerStep::of(Kind::crossQuestion)),
              "Ask one cross-question about the candidate's last answer.");
    // The SAY and PROBLEM labels separate what is spoken from what is shown as Markdown, so the
    // exact line breaks around them matter.
    EXPECT_EQ(
        step(InterviewerStep::of(Kind::presentProblem)),
        "Give the candidate one coding problem to solve in Python, at hard difficulty, like a typical "
        "interview problem (relate it to Kafka, Go when that is natural). Reply in exactly this format and "
        "nothing else:\nSAY: <what you say aloud: in one or two short sentences, describe the problem "
        "briefly, say it is on their screen, and ask them to talk you through their approach before they "
        "start coding>\nPROBLEM:\n<the problem in Markdown: a short title in bold, the statement, one or two "
        "examples with input and output, and the constraints>");
    // Without topics the bracketed hint to relate the problem to them has to vanish completely,
    // leaving "interview problem." directly before "Reply".
    EXPECT_TRUE(
        InterviewerPrompt::stepInstruction(InterviewerStep::of(Kind::presentProblem), session, setupWith(""),
                                           PracticeProgress{}, false)
            .startsWith("Give the candidate one coding problem to solve in Python, at medium difficulty, "
                        "like a typical interview problem. Reply"));
    EXPECT_TRUE(
        step(InterviewerStep::of(Kind::clarify)).startsWith("The candidate is solving the coding problem"));
    // With a shared screen the model is told to look at the candidate's code; the next check shows
    // that this sentence goes when nothing is shared, so the model is not asked about something it
    // cannot see.
    EXPECT_EQ(
        step(InterviewerStep::of(Kind::hint), true),
        "The candidate asked for a hint. Look at what they have written so far and give one small nudge "
        "towards the next step, in one or two sentences. Do not give the solution or write code.");
    EXPECT_EQ(step(InterviewerStep::of(Kind::hint), false),
              "The candidate asked for a hint. Give one small nudge towards the next step, in one or two "
              "sentences. Do not give the solution or write code.");
    EXPECT_TRUE(
        step(InterviewerStep::of(Kind::reviewCode), true)
            .startsWith("The candidate says they have finished. Their code is on their shared screen."));
    // Without a screen the review turns into a spoken walk-through of the solution.
    EXPECT_EQ(
        step(InterviewerStep::of(Kind::reviewCode), false),
        "The candidate says they have finished. You cannot see their screen, so ask them to walk you through "
        "their solution and its time and space complexity.");
    EXPECT_EQ(
        step(InterviewerStep::of(Kind::closing)),
        "The candidate has answered your invitation to ask questions. If they asked something, answer it "
        "briefly and plausibly as an interviewer at Acme would. Then thank them and close the interview in "
        "one or two sentences, mentioning next steps. Do not ask anything else.");
    // Without a company the words "at Acme" must go and leave a sentence that still reads
    // properly.
    Session noCompany = session;
    noCompany.company.clear();
    EXPECT_TRUE(InterviewerPrompt::stepInstruction(InterviewerStep::of(Kind::closing), noCompany, setup,
                                                   PracticeProgress{}, false)
                    .contains("plausibly as an interviewer would. Then"));
}

TEST(InterviewerPrompt, RenderLeavesOutVolatileTurnsOnly) {
    // The second turn is empty but final and keeps its line, "Candidate: " with nothing after it.
    // The last one is volatile, so its text may still change, and it is left out.
    const QList<TranscriptTurn> turns = {turn(Speaker::them, "Hi there."), turn(Speaker::me, ""),
                                         turn(Speaker::me, "Hello!"), turn(Speaker::them, "So…", true)};
    EXPECT_EQ(InterviewerPrompt::render(turns),
              "Interviewer (you): Hi there.\nCandidate: \nCandidate: Hello!");
    // With no turns the result is an empty string, without a stray line break.
    EXPECT_EQ(InterviewerPrompt::render({}), "");
}

TEST(InterviewerPrompt, RequestForATurn) {
    Session session = interviewSession();
    session.background = "  \n I build queues. \n";
    session.briefing = "Senior backend role.";
    const PracticeSetup setup = setupWith("Kafka");
    const QList<TranscriptTurn> turns = {turn(Speaker::them, "Tell me about yourself."),
                                         turn(Speaker::me, "I build queues.")};
    // The two empty optionals are the coding problem and the screen text, and the last argument is
    // the context size in tokens.
    const auto request =
        InterviewerPrompt::request(InterviewerStep::of(Kind::crossQuestion), session, setup,
                                   PracticeProgress{}, turns, std::nullopt, std::nullopt, false, false, 8192);
    const QStringList persona = InterviewerPrompt::persona(session, setup);
    // The step instruction follows the persona after a single line break, while each section with
    // a heading is set off by a blank line.
    EXPECT_EQ(request.instructions,
              persona.join('\n') + "\nAsk one cross-question about the candidate's last answer.\n\n## What "
                                   "you know about the candidate\nI build queues.\n\n## Job description\n"
                                   "Senior backend role.");
    EXPECT_EQ(request.prompt,
              "The interview so far:\nInterviewer (you): Tell me about yourself.\nCandidate: I "
              "build queues.\n\nSay your next line.");
    // A spoken line is short, so 260 tokens are enough; presenting a problem, checked below, needs
    // 800 for the statement and its examples.
    EXPECT_EQ(request.maxResponseTokens, 260);
    EXPECT_DOUBLE_EQ(request.temperature, 0.7);
    // The builder leaves the image field empty.
    EXPECT_FALSE(request.imageJPEG);

    // An empty string is passed as the problem here, not a missing value, and must not produce a
    // problem section either.
    const auto opening =
        InterviewerPrompt::request(InterviewerStep::of(Kind::presentProblem), interviewSession(), setup,
                                   PracticeProgress{}, {}, QString(), std::nullopt, false, false, 8192);
    // With no turns the prompt is this one sentence; the usual closing request for the next line
    // is replaced, not added.
    EXPECT_EQ(opening.prompt, "The interview has not started yet. Begin.");
    EXPECT_EQ(opening.maxResponseTokens, 800);
}

TEST(InterviewerPrompt, RequestShowsTheProblemAndTheScreen) {
    const PracticeSetup setup = setupWith("");
    struct Case {
        // A missing value means that no screen text was taken, so nothing is said about the
        // screen. An empty or blank string means that reading it gave nothing, which the prompt
        // states.
        std::optional<QString> screenText;
        bool imageAttached;
        QString screenPart;
    };
    // The first row has an image attached but no screen text and still expects no screen section.
    // The others show that the image changes the wording for both unreadable and readable screens,
    // and that screen text is trimmed before it goes between the quotes.
    const std::vector<Case> cases = {
        {std::nullopt, true, ""},
        {QString("  \n "), true,
         "Nothing could be read from the candidate's screen, but a screenshot is attached.\n\n"},
        {QString(""), false, "Nothing could be read from the candidate's screen.\n\n"},
        {QString(" def f(): pass \n"), true,
         "Text on the candidate's shared screen (a screenshot is also attached):\n\"\"\"\ndef f(): "
         "pass\n\"\"\"\n\n"},
        {QString("x = 1"), false, "Text on the candidate's shared screen:\n\"\"\"\nx = 1\n\"\"\"\n\n"},
    };
    for (const auto& c : cases) {
        const auto request =
            InterviewerPrompt::request(InterviewerStep::of(Kind::clarify), interviewSession(), setup,
                                       PracticeProgress{}, {turn(Speaker::me, "Can I use a hash map?")},
                                       QString("**Two Sum**"), c.screenText, true, c.imageAttached, 4096);
        // The order is the problem, then the screen, then the interview. Each screen part brings
        // its own blank line, so leaving it out does not leave a gap.
        EXPECT_EQ(request.prompt,
                  "The coding problem you gave:\n**Two Sum**\n\n" + c.screenPart +
                      "The interview so far:\nCandidate: Can I use a hash map?\n\nSay your next line.");
    }
}

TEST(InterviewerPrompt, BudgetsFollowTheContext) {
    // One long text serves as background, job description and spoken turn, so the three compete
    // for the same budget.
    const QString words = QString("word ").repeated(20000);
    Session session = interviewSession();
    session.background = words;
    session.briefing = words;
    const PracticeSetup setup = setupWith("");
    const auto step = InterviewerStep::of(Kind::crossQuestion);
    // Built with the same functions the request uses, so this test follows changes in wording and
    // checks just the sharing of the budget.
    const QString baseInstructions =
        (InterviewerPrompt::persona(session, setup)
         << InterviewerPrompt::stepInstruction(step, session, setup, PracticeProgress{}, false))
            .join('\n');
    // `base` is what is left of the context after the part kept for the reply: 8192 - 400 = 7792.
    // The context of 1024 is raised first and so ends at 1648, the same as 2048.
    struct Case {
        int context;
        int base;
    };
    // A context up to 2048 counts as 2048; 400 are kept for the reply.
    for (const Case c : {Case{8192, 7792}, Case{1024, 1648}, Case{2048, 1648}, Case{100000, 99600}}) {
        // The instructions are always sent in full, so their estimate comes off first, with 200
        // tokens as a margin. If they took 300, a base of 7792 would leave 7292; the lower bound
        // of 400 applies when little or nothing remains.
        const int budget = std::max(c.base - TokenEstimator::estimate(baseInstructions) - 200, 400);
        const auto request =
            InterviewerPrompt::request(step, session, setup, PracticeProgress{}, {turn(Speaker::me, words)},
                                       std::nullopt, std::nullopt, false, false, c.context);
        // The background may use a quarter of the budget and the job description a fifth, both
        // rounded down. A budget of 7292 would give them 1823 and 1458.
        const QString background = TokenEstimator::truncateHead(words.trimmed(), budget / 4);
        const QString briefing =
            TokenEstimator::truncateHead(words.trimmed(), static_cast<int>(budget * 0.2));
        EXPECT_EQ(request.instructions, baseInstructions + "\n\n## What you know about the candidate\n" +
                                            background + "\n\n## Job description\n" + briefing)
            << c.context;
        // The interview gets what the two sections really use up, not what they were allowed, so a
        // short background leaves more room for it. It keeps at least 200 tokens.
        const int transcriptBudget =
            std::max(budget - TokenEstimator::estimate(background) - TokenEstimator::estimate(briefing), 200);
        // The speaker label is added before the cut, so it counts towards the budget and can
        // itself be cut away. The transcript is shortened with truncateTail(), unlike the two
        // sections above.
        EXPECT_EQ(request.prompt, "The interview so far:\n" +
                                      TokenEstimator::truncateTail("Candidate: " + words, transcriptBudget) +
                                      "\n\nSay your next line.")
            << c.context;
    }

    // However long the instructions, the budget stays at least 400 and the interview at least 200 tokens.
    Session longWinded = session;
    // The company name is part of the persona, so this makes the instructions themselves too long
    // for the context.
    longWinded.company = QString("Acme ").repeated(3000);
    const auto request =
        InterviewerPrompt::request(step, longWinded, setup, PracticeProgress{}, {turn(Speaker::me, words)},
                                   std::nullopt, std::nullopt, false, false, 2048);
    // At the lowest budget of 400 the shares are 400 / 4 = 100 for the background and 400 * 0.2 =
    // 80 for the job description.
    const QString background = TokenEstimator::truncateHead(words.trimmed(), 100);
    const QString briefing = TokenEstimator::truncateHead(words.trimmed(), 80);
    // Compared from the end, because the very long persona stands in front of these sections.
    EXPECT_TRUE(request.instructions.endsWith("\n\n## What you know about the candidate\n" + background +
                                              "\n\n## Job description\n" + briefing));
    // If both sections fill their shares, 400 - 100 - 80 = 220 tokens remain for the interview,
    // slightly above its minimum.
    const int transcriptBudget =
        std::max(400 - TokenEstimator::estimate(background) - TokenEstimator::estimate(briefing), 200);
    EXPECT_EQ(request.prompt, "The interview so far:\n" +
                                  TokenEstimator::truncateTail("Candidate: " + words, transcriptBudget) +
                                  "\n\nSay your next line.");
    // With a screen and a problem taking the budget, the interview still keeps 200 tokens.
    const auto crowded =
        InterviewerPrompt::request(step, longWinded, setup, PracticeProgress{}, {turn(Speaker::me, words)},
                                   words, words, true, false, 2048);
    // The problem and the screen text stand before the interview, so comparing the end leaves
    // their own shortened lengths open.
    EXPECT_TRUE(crowded.prompt.endsWith(TokenEstimator::truncateTail("Candidate: " + words, 200) +
                                        "\n\nSay your next line."));
}

} // namespace
