/*
 * Builds the instructions and prompt for one turn of the practice interviewer, and cleans the
 * model's line for speech. `request` ties the parts together: the persona lines and the step's
 * text open the instructions, background and briefing follow, and the problem, screen text and
 * rendered transcript make up the prompt. Most of these are cut to shares of one token budget. No
 * interview state is kept here; the caller passes it in on each call. The markers the step texts
 * ask for ([FOLLOW-UP], [NEXT], SAY: and PROBLEM:) are the ones InterviewerReply::parse looks for,
 * so the two must change together.
 */
#include "Practice/InterviewerPrompt.h"

#include "AI/TokenEstimator.h"
#include "Text/LanguageName.h"
#include "Text/RegularExpression.h"
#include "Text/TextRules.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velmo::core {

namespace {

// Fences the screen text in the prompt, so the model can tell where the candidate's words begin
// and end.
const QString tripleQuote = u"\"\"\""_s;

// Falls back to English when the session's language identifier has no known name, so the persona
// always names a language.
QString languageName(const Session& session) {
    return text::englishLanguageName(session.languageIdentifier).value_or(u"English"_s);
}

// Each optional piece carries its own leading space, so a missing company or role leaves no gap. A
// technical round with the role Analyst and no company gives "You are an experienced interviewer
// running a realistic technical job interview over a video call for the Analyst role." A mixed
// round adds no adjective.
QString kindLine(const Session& session, const PracticeSetup& setup) {
    switch (session.kind) {
    case SessionKind::interview: {
        QString line = u"You are an experienced interviewer"_s;
        if (!session.company.isEmpty()) {
            line += u" at "_s + session.company;
        }
        line += u" running a realistic "_s;
        if (setup.round() == PracticeRound::technical) {
            line += u"technical "_s;
        } else if (setup.round() == PracticeRound::behavioural) {
            line += u"behavioural "_s;
        }
        line += u"job interview over a video call"_s;
        if (!session.role.isEmpty()) {
            line += u" for the "_s + session.role + u" role"_s;
        }
        return line + u". The user is the candidate. Stay in role for the whole interview."_s;
    }
    case SessionKind::sales: {
        QString line = u"You are a prospective customer"_s;
        if (!session.company.isEmpty()) {
            line += u" from "_s + session.company;
        }
        return line +
               u" in a realistic practice sales call over video. The user is the seller. Raise realistic "
               u"needs, doubts and objections."_s;
    }
    case SessionKind::presentation:
        return u"You are a sharp audience member asking questions after the user's presentation, in a "
               u"practice "
               u"run."_s;
    // Both kinds share the generic line after the switch, which also gives the function a result
    // for a value outside the enum.
    case SessionKind::meeting:
    case SessionKind::general:
        break;
    }
    return u"You are the other participant in a realistic practice conversation with the user."_s;
}

QString difficultyLine(PracticeDifficulty difficulty) {
    switch (difficulty) {
    case PracticeDifficulty::easy:
        return u"Keep questions at fundamentals: definitions, basic usage, simple scenarios."_s;
    case PracticeDifficulty::medium:
        return u"Ask how things work, practical scenarios and trade-offs, the level of a mid-level engineer "
               u"interview."_s;
    // Hard is the text after the switch, so every path returns a string.
    case PracticeDifficulty::hard:
        break;
    }
    return u"Ask in depth: internals, failure modes, debugging under pressure, design at scale and tricky "
           u"edge "
           u"cases, the level of a senior engineer interview."_s;
}

// The result starts with a space because it is appended straight after a word; without a company
// it adds nothing.
QString withInterviewer(const Session& session) {
    return session.company.isEmpty() ? QString() : u" at "_s + session.company;
}

// Separates three cases: no screen text given adds no section, text that is blank after trimming
// tells the model that nothing could be read, and anything else is quoted between fences. Both
// non-empty results end in a blank line, because the transcript follows directly.
QString screenSection(const std::optional<QString>& screenText, bool imageAttached, int budget) {
    if (!screenText) {
        return QString();
    }
    // Limits the screen text to 30% of the budget, so a budget of 1000 tokens allows it 300.
    const QString text =
        TokenEstimator::truncateTail(text::trimmed(*screenText), static_cast<int>(budget * 0.3));
    if (text.isEmpty()) {
        return u"Nothing could be read from the candidate's screen"_s +
               (imageAttached ? u", but a screenshot is attached"_s : QString()) + u".\n\n"_s;
    }
    return u"Text on the candidate's shared screen"_s +
           (imageAttached ? u" (a screenshot is also attached)"_s : QString()) + u":\n"_s + tripleQuote +
           u"\n"_s + text + u"\n"_s + tripleQuote + u"\n\n"_s;
}

} // namespace

// The order matters to the reader of the result: role first, then topics, difficulty and speaking
// rules. `request` appends the step's instruction as the last line, where it can override the
// general rules.
QStringList InterviewerPrompt::persona(const Session& session, const PracticeSetup& setup) {
    QStringList lines{kindLine(session, setup)};
    // Without topics the line is left out, as an empty list would read as a broken sentence.
    if (const QStringList topics = setup.topicList(); !topics.isEmpty()) {
        lines << u"The interview covers these topics: "_s + topics.join(u", "_s) + u"."_s;
    }
    lines << difficultyLine(setup.difficulty());
    // "Unless told otherwise" leaves room for steps with their own limits, such as the 30 words of
    // `clarify` or the fixed format of `presentProblem`.
    lines << u"Talk the way a real interviewer does on a call: natural spoken "_s + languageName(session) +
                 u", a short reaction to what they said "_s +
                 u"(\"Okay.\", \"Got it.\", \"Hmm, interesting.\") and then your question. Ask exactly one "
                 u"question at a time. "_s +
                 u"No lists, no Markdown, no stage directions, no quotation marks, at most 45 words unless "
                 u"told "
                 u"otherwise."_s;
    lines << u"Never answer your own questions or teach. If the candidate is wrong or vague, do not correct "
             u"them; "
             u"probe instead (\"Are you sure? What happens when…\")."_s;
    lines << u"A cross-question digs into what they just said: ask why, how exactly, what the trade-offs "
             u"are, what "
             u"happens when something fails or the load grows, how they would debug it, or for a concrete "
             u"example "
             u"from their own work. Challenge claims that sound vague, rehearsed or wrong."_s;
    return lines;
}

QString InterviewerPrompt::mainQuestionFocus(int number, const PracticeSetup& setup) {
    // Question 1 is the candidate's introduction, asked by the opening step, so question 2 takes
    // the first topic. The lower bound keeps the index from going negative for numbers below 2.
    const int k = std::max(number - 2, 0);
    const QStringList topics = setup.topicList();
    // Topics repeat in turn once they run out. With three topics, question 4 has k = 2 and takes
    // the third, and question 5 has k = 3, where 3 % 3 = 0 returns to the first.
    const QString topic = topics.isEmpty() ? QString() : topics[k % topics.size()];
    // Without topics, the question leans on the job details and background that `request` adds to
    // the instructions when they are present.
    const QString technical =
        topics.isEmpty() ? u"a technical question that tests the skills this role needs, based on the job "
                           u"details and the candidate's background."_s
                         : u"a technical question about "_s + topic + u"."_s;
    const QString behavioural = u"a behavioural question about their past experience (ownership, conflict, "
                                u"failure, pressure, "_s +
                                u"leadership or learning)"_s +
                                (topics.isEmpty() ? QString() : u", ideally involving "_s + topic) + u"."_s;
    switch (setup.round()) {
    case PracticeRound::technical:
        return u"make it "_s + technical;
    case PracticeRound::behavioural:
        return u"make it "_s + behavioural;
    case PracticeRound::mixed:
        break;
    }
    // A mixed round alternates, starting with technical: question 2 has k = 0 and is technical,
    // question 3 has k = 1 and is behavioural.
    return u"make it "_s + (k % 2 == 1 ? behavioural : technical);
}

// The texts start in lower case because `crossOrMoveOn` places them after "[NEXT] and then: ".
// `moveOn` uses the same text on its own.
QString InterviewerPrompt::moveInstruction(const InterviewerMove& move, const PracticeSetup& setup) {
    switch (move.kind) {
    case InterviewerMove::Kind::question:
        return u"react briefly to their last answer and ask a new main question: "_s +
               mainQuestionFocus(move.number, setup) + u" "_s + u"This is question "_s +
               QString::number(move.number) + u" of "_s + QString::number(setup.questionCount()) + u"."_s;
    case InterviewerMove::Kind::requestScreen:
        // The problem is held back here because a separate step, `presentProblem`, gives it later.
        return u"react briefly to their last answer, then say you would like to do a short coding exercise, "
               u"and "
               u"ask them to "_s +
               u"share their screen and open an editor or online compiler for "_s + setup.codingLanguage() +
               u". Do not give the problem yet."_s;
    case InterviewerMove::Kind::inviteQuestions:
        break;
    }
    return u"the questions and any coding exercise are now over, so do not ask anything more about them. "
           u"React "
           u"briefly to their last answer, say that is all from your side, and ask whether they have any "
           u"questions for you."_s;
}

QString InterviewerPrompt::stepInstruction(const InterviewerStep& step, const Session& session,
                                           const PracticeSetup& setup, const PracticeProgress&,
                                           bool sharingScreen) {
    using Kind = InterviewerStep::Kind;
    switch (step.kind) {
    case Kind::crossOrMoveOn:
        // The choice is left to the model, and the marker at the start of its reply is the only
        // way the program learns which way it went. The parser strips the marker before the line
        // is spoken.
        return u"Decide what to do next. If their last answer was weak, vague or incomplete, or opens an "
               u"interesting thread, ask one more cross-question about it and start your reply with "
               u"[FOLLOW-UP]. "
               u"Otherwise start your reply with "_s +
               u"[NEXT] and then: "_s + moveInstruction(step.move, setup);
    case Kind::moveOn:
        return moveInstruction(step.move, setup);
    case Kind::opening:
        return u"This is the start. Greet the candidate, introduce yourself in one short sentence (a first "
               u"name "
               u"and your role), "_s +
               u"and ask them to briefly introduce themselves. This is question 1 of "_s +
               QString::number(setup.questionCount()) + u"."_s;
    case Kind::crossQuestion:
        return u"Ask one cross-question about the candidate's last answer."_s;
    case Kind::presentProblem: {
        const QStringList topics = setup.topicList();
        // The fixed format lets the parser split the reply: what follows PROBLEM: is kept as
        // Markdown, while the SAY: part goes through `spokenText`, which removes line breaks and
        // Markdown marks.
        return u"Give the candidate one coding problem to solve in "_s + setup.codingLanguage() + u", at "_s +
               name(setup.difficulty()) + u" "_s + u"difficulty, like a typical interview problem"_s +
               (topics.isEmpty()
                    ? QString()
                    : u" (relate it to "_s + topics.join(u", "_s) + u" when that is natural)"_s) +
               u". "_s + u"Reply in exactly this format and nothing else:\n"_s +
               u"SAY: <what you say aloud: in one or two short sentences, describe the problem briefly, say "
               u"it is "
               u"on their screen, "_s +
               u"and ask them to talk you through their approach before they start coding>\n"_s +
               u"PROBLEM:\n<the problem in Markdown: a short title in bold, the statement, one or two "
               u"examples "
               u"with input and "_s +
               u"output, and the constraints>"_s;
    }
    case Kind::clarify:
        return u"The candidate is solving the coding problem and has just said something to you (their "
               u"latest "
               u"words). Reply as an interviewer would, in at most 30 words: answer a clarifying question "
               u"about "
               u"requirements or constraints, or acknowledge their plan briefly. Do not give away the "
               u"solution, "
               u"and do not ask a new question."_s;
    case Kind::hint:
        // Only mentions the candidate's written work when the screen is shared, so the model is
        // not told to look at something it does not receive.
        return u"The candidate asked for a hint. "_s +
               (sharingScreen ? u"Look at what they have written so far and give"_s : u"Give"_s) +
               u" one small nudge towards the next step, in one or two sentences. Do not give the solution "
               u"or "
               u"write code."_s;
    case Kind::reviewCode:
        // With a shared screen the model must ask about the code itself; otherwise it has the
        // candidate explain the solution aloud.
        if (sharingScreen) {
            return u"The candidate says they have finished. Their code is on their shared screen. React in "
                   u"one "
                   u"sentence, then ask one question about their code: a bug or missed edge case you can "
                   u"actually "
                   u"see (ask about that first), its time and space complexity, or how they would optimise "
                   u"it. "
                   u"Refer to their actual code. Do not fix it for them."_s;
        }
        return u"The candidate says they have finished. You cannot see their screen, so ask them to walk you "
               u"through their solution and its time and space complexity."_s;
    // The closing text stands after the switch and is thus also the result for a value outside the
    // enum.
    case Kind::closing:
        break;
    }
    return u"The candidate has answered your invitation to ask questions. If they asked something, answer it "
           u"briefly and "_s +
           u"plausibly as an interviewer"_s + withInterviewer(session) + u" would. Then thank them "_s +
           u"and close the interview in one or two sentences, mentioning next steps. Do not ask anything else."_s;
}

// The other speaker in the transcript is the model itself, hence the label "Interviewer (you)";
// any other speaker counts as the candidate. An empty result tells `request` that the interview
// has not begun.
QString InterviewerPrompt::render(const QList<TranscriptTurn>& turns) {
    QStringList lines;
    for (const TranscriptTurn& turn : turns) {
        if (!turn.isVolatile) {
            lines << (turn.speaker == Speaker::them ? u"Interviewer (you)"_s : u"Candidate"_s) + u": "_s +
                         turn.text;
        }
    }
    return lines.join(u'\n');
}

// The steps depend on their order. `**Interviewer:** "Hello"` first loses its marks, which lets
// the label match at the start, and removing the label then exposes the quotes, leaving Hello. If
// a replacement fails, the text from before that step is kept.
QString InterviewerPrompt::spokenText(const QString& line) {
    static const text::RegularExpression whitespace(u"\\s+"_s);
    static const text::RegularExpression markdownMarks(u"[*_`#]+"_s);
    static const text::RegularExpression speakerLabel(u"^\\s*(Interviewer( \\(you\\))?|You|Me)\\s*:\\s*"_s,
                                                      true);
    // Turns line breaks into spaces too, so the result is a single line. Callers that need the
    // line structure must read it before calling this.
    QString text = whitespace.replaceAll(line, u" "_s).value_or(line);
    text = text::trimmed(text);
    text = markdownMarks.replaceAll(text, u""_s).value_or(text);
    text = speakerLabel.replaceAll(text, u""_s).value_or(text);
    const QString quotes = u"\"“”"_s;
    // Repeats until nothing changes, because removing quotes can uncover spaces with more quotes
    // behind them.
    for (QString previous; previous != text;) {
        previous = text;
        text = text::trimmedOf(text::trimmed(text), quotes);
    }
    return text;
}

// Shares are worked out before anything is assembled, and the transcript comes last so that it can
// use whatever the other sections left over.
AnswerRequest InterviewerPrompt::request(const InterviewerStep& step, const Session& session,
                                         const PracticeSetup& setup, const PracticeProgress& progress,
                                         const QList<TranscriptTurn>& turns,
                                         const std::optional<QString>& problem,
                                         const std::optional<QString>& screenText, bool sharingScreen,
                                         bool imageAttached, int contextTokenLimit) {
    // Built first because its size decides how much is left for everything else.
    QString instructions =
        (persona(session, setup) << stepInstruction(step, session, setup, progress, sharingScreen))
            .join(u'\n');

    // A limit below 2048 counts as 2048. For a limit of 1000 the context is 1648; if the
    // instructions take 700 tokens, the budget is 1648 - 700 - 200 = 748. The floor of 400 keeps
    // every share above zero when the instructions are long.
    const int context = std::max(contextTokenLimit, 2048) - 400;
    const int budget = std::max(context - TokenEstimator::estimate(instructions) - 200, 400);

    // A quarter of the budget for the background and a fifth for the briefing: with a budget of
    // 748 that is 187 and 149 tokens, the fractions being dropped.
    const QString background =
        TokenEstimator::truncateHead(text::trimmed(session.background), static_cast<int>(budget * 0.25));
    const QString briefing =
        TokenEstimator::truncateHead(text::trimmed(session.briefing), static_cast<int>(budget * 0.2));
    if (!background.isEmpty()) {
        instructions += u"\n\n## What you know about the candidate\n"_s + background;
    }
    if (!briefing.isEmpty()) {
        instructions += u"\n\n## "_s + briefingLabel(session.kind) + u"\n"_s + briefing;
    }

    QString prompt;
    // The problem has a fixed limit of 600 tokens instead of a share, but its size still counts
    // against the transcript below.
    if (problem && !problem->isEmpty()) {
        prompt +=
            u"The coding problem you gave:\n"_s + TokenEstimator::truncateHead(*problem, 600) + u"\n\n"_s;
    }
    prompt += screenSection(screenText, imageAttached, budget);

    // Subtracts the estimated size of the sections as built, not their full shares, so a missing
    // background or screen leaves more room for the conversation. At least 200 tokens remain for
    // it even when the rest has used up the budget.
    const int transcriptBudget =
        std::max(budget - TokenEstimator::estimate(background) - TokenEstimator::estimate(briefing) -
                     TokenEstimator::estimate(prompt),
                 200);
    const QString interview = TokenEstimator::truncateTail(render(turns), transcriptBudget);
    // Also the case when every turn so far is still volatile, since `render` skips those.
    if (interview.isEmpty()) {
        prompt += u"The interview has not started yet. Begin."_s;
    } else {
        prompt += u"The interview so far:\n"_s + interview + u"\n\nSay your next line."_s;
    }

    // Presenting a problem needs the larger limit, as that reply carries a spoken part and the
    // whole problem statement.
    const int maxResponseTokens = step.kind == InterviewerStep::Kind::presentProblem ? 800 : 260;
    return AnswerRequest{instructions, prompt, std::nullopt, maxResponseTokens, 0.7};
}

} // namespace velmo::core
