/*
 * Turns a session, its transcript and a mode into an AnswerRequest, together with a short text
 * that names the question being answered. build first writes the fixed instructions and picks the
 * reply limits, because their size decides how many tokens remain. It then cuts the screen text,
 * the user's material and the transcript to shares of that remainder, and finally words the prompt
 * for the mode. noQuestionInstruction and noQuestionVerdict are two ends of one agreement: the
 * first asks the model for a marker, the second recognises it in the reply. The functions keep no
 * changing state between calls.
 */
#include "AI/PromptBuilder.h"

#include "AI/TokenEstimator.h"
#include "Text/LanguageName.h"
#include "Text/TextRules.h"
#include "Transcript/QuestionDetector.h"

#include <QStringList>
#include <algorithm>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace velmo::core {

namespace {

const QString tripleQuote = u"\"\"\""_s;

template <typename T> bool holds(const PromptBuilder::Mode& mode) {
    return std::holds_alternative<T>(mode);
}

// The fallback is a phrase that fits after "in", as modeLines uses it, so an unknown language
// still gives a whole sentence.
QString languageName(const Session& session) {
    return text::englishLanguageName(session.languageIdentifier).value_or(u"the conversation's language"_s);
}

// Gives two lines for an interview and one for each other kind. Role and company are added only
// when set: a role "analyst" without a company gives "... being interviewed for the analyst role."
// The switch has no default, so the general kind leaves it and takes the last line, the same
// pattern as in formatLine, toneLine and lengthLine.
QStringList kindLines(const Session& session) {
    switch (session.kind) {
    case SessionKind::interview: {
        QString line = u"The user is the candidate being interviewed"_s;
        if (!session.role.isEmpty()) {
            line += u" for the "_s + session.role + u" role"_s;
        }
        if (!session.company.isEmpty()) {
            line += u" at "_s + session.company;
        }
        return {line + u"."_s,
                session.useSTAR
                    ? u"For questions about past experience, structure the answer as Situation, Task, "
                      u"Action, Result, grounded in the user's background."_s
                    : u"For questions about past experience, give one concrete example from the user's "
                      u"background and its outcome."_s};
    }
    case SessionKind::meeting:
        return {u"The user is a participant in this meeting"_s +
                (session.company.isEmpty() ? QString() : u" with "_s + session.company) +
                u". Help them contribute accurate, concise points."_s};
    case SessionKind::sales:
        return {u"The user is leading a sales conversation"_s +
                (session.company.isEmpty() ? QString() : u" with "_s + session.company) +
                u". Address objections honestly and tie answers to the other side's stated needs."_s};
    case SessionKind::presentation:
        return {
            u"The user is presenting and taking questions. Answer audience questions crisply and accurately."_s};
    case SessionKind::general:
        break;
    }
    return {u"Help the user respond well in this conversation."_s};
}

QString formatLine(AnswerFormat format) {
    switch (format) {
    case AnswerFormat::bullets:
        return u"Format the response as three to six short bullet points that can be read at a glance, with "
               u"no "
               u"opening paragraph."_s;
    case AnswerFormat::scriptAndBullets:
        return u"Start with the direct answer in one or two sentences the user can say as written, then add "
               u"a few "
               u"short bullet points only if they add substance."_s;
    case AnswerFormat::script:
        break;
    }
    return u"Write a natural spoken script in short paragraphs that the user can read aloud. Do not use "
           u"bullet "
           u"points."_s;
}

QString toneLine(AnswerTone tone) {
    switch (tone) {
    case AnswerTone::formal:
        return u"Use a polished, professional tone."_s;
    case AnswerTone::casual:
        return u"Use a relaxed, conversational tone."_s;
    case AnswerTone::simple:
        break;
    }
    return u"Use plain, everyday words and short sentences."_s;
}

QString lengthLine(AnswerLength length) {
    switch (length) {
    case AnswerLength::brief:
        return u"Keep the whole response under about 60 words."_s;
    case AnswerLength::balanced:
        return u"Keep the whole response to about 120 words."_s;
    case AnswerLength::detailed:
        break;
    }
    return u"You may use up to about 250 words with clear structure."_s;
}

// The first three modes return early with wording of their own, so the session's answer format,
// tone and length are not mentioned to the model there. The remaining modes share the last list,
// which asks for words the user can say and applies all three settings.
QStringList modeLines(const Session& session, const PromptBuilder::Mode& mode) {
    const QString language = languageName(session);
    if (holds<PromptBuilder::Chat>(mode)) {
        return {u"Answer the user's request directly in "_s + language +
                u". Use the transcript and background only when relevant."_s};
    }
    if (holds<PromptBuilder::Summary>(mode)) {
        return {u"Write clear notes in "_s + language +
                u". Use short headed sections and bullet points. Only include what was actually said."_s};
    }
    if (holds<PromptBuilder::PracticeFeedback>(mode)) {
        return {
            u"This was a practice run against an AI playing the other side, so the user wants coaching, not "
            u"notes. Write in "_s +
            language +
            u", addressing the user as \"you\". Be honest and specific: quote or paraphrase what they "
            u"actually "
            u"said, and never praise something that did not happen."_s};
    }
    return {u"Write what the user can say next, in the first person, in "_s + language + u"."_s,
            formatLine(session.answerFormat),
            toneLine(session.answerTone),
            lengthLine(session.answerLength),
            u"Match the kind of question. For a factual or technical question, give the correct answer "
            u"directly and "
            u"stop: no personal story, and code only when the question asks for code or cannot be answered "
            u"clearly "
            u"without it. For a question about the user's experience or motivation, use specifics from their "
            u"background rather than generic statements."_s,
            u"Never invent employers, figures or credentials that are not given."_s};
}

struct Reply {
    // Used twice in build: it is subtracted from the context before anything else is shared out,
    // and it is sent as the request's response limit.
    int maxResponseTokens;
    double temperature;
};

// Summary and practice feedback have fixed limits whatever answer length the session asks for,
// since their layout is set by the prompt. They also run at a lower temperature, which makes the
// wording vary less. A screen answer has its own two limits, and the other modes follow the
// session's length.
Reply replyFor(const Session& session, const PromptBuilder::Mode& mode) {
    if (holds<PromptBuilder::Screen>(mode)) {
        return {session.answerLength == AnswerLength::detailed ? 900 : 700, 0.4};
    }
    if (holds<PromptBuilder::Summary>(mode)) {
        return {700, 0.2};
    }
    if (holds<PromptBuilder::PracticeFeedback>(mode)) {
        return {1100, 0.2};
    }
    return {maxResponseTokens(session.answerLength), 0.4};
}

// Windows line ends become line feeds, and runs of three or more line feeds become two.
QString cleanedMaterial(const QString& material) {
    QString text = material;
    text.replace(u"\r\n"_s, u"\n"_s);
    // The text is compacted in place. kept never passes i, so a character is read before its place
    // can be overwritten. For "a\n\n\n\nb" the third and fourth line feeds are skipped, b moves to
    // index 3 and the text is cut to 4 characters. The pointer is taken after the replacement
    // above, which may move the buffer.
    QChar* characters = text.data();
    qsizetype kept = 0;
    int lineFeeds = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        lineFeeds = characters[i] == u'\n' ? lineFeeds + 1 : 0;
        if (lineFeeds <= 2) {
            characters[kept++] = characters[i];
        }
    }
    text.truncate(kept);
    return text::trimmed(text);
}

// The rendered transcript cut with truncateTail to `tokens`. Only the newest lines that reach into the
// kept end are rendered: once they hold more bytes than the cut keeps, cutting them gives the same text
// as cutting the whole transcript, which a long session would make costly to build.
QString transcriptTail(const QList<TranscriptTurn>& turns, int tokens) {
    const qsizetype keptBytes = TokenEstimator::bytesForTokens(tokens);
    qsizetype first = turns.size();
    qsizetype bytes = 0;
    // Walks from the newest turn backwards and stops once the count is above keptBytes, not merely
    // equal. With 100 bytes to keep and turns counted at 50 each, two turns reach exactly 100 and
    // could survive the cut whole, so a third is taken and first ends at size - 3. Longer labels
    // and line feeds are not counted, so the walk may take a line too many but not one too few.
    while (first > 0 && bytes <= keptBytes) {
        const TranscriptTurn& turn = turns[--first];
        if (!turn.text.isEmpty()) {
            // At least "Me: " and the text; never more than the line really takes.
            bytes += TokenEstimator::utf8Length(turn.text) + 4;
        }
    }
    return TokenEstimator::truncateTail(PromptBuilder::render(turns.mid(first)), tokens);
}

// The pieces in one string, allocated once: the transcript in them may be long.
QString joined(std::initializer_list<QStringView> pieces) {
    qsizetype size = 0;
    for (const QStringView piece : pieces) {
        size += piece.size();
    }
    QString text;
    text.reserve(size);
    for (const QStringView piece : pieces) {
        text += piece;
    }
    return text;
}

// text::trimmed, without a copy when there is nothing to trim.
QString trimmedPrompt(const QString& text) {
    // Emptiness is tested first because front and back need at least one character. A clean first
    // and last character prove that there is nothing to trim.
    if (!text.isEmpty() && !text::isWhitespaceOrNewline(text.front().unicode()) &&
        !text::isWhitespaceOrNewline(text.back().unicode())) {
        return text;
    }
    return text::trimmed(text);
}

// Never returns an empty text: without a transcript it gives a sentence saying so. Callers that
// want to leave the section out have to test the transcript itself, as the screen and chat
// branches of build do.
QString transcriptSection(const QString& transcript) {
    if (transcript.isEmpty()) {
        return u"The conversation has not started yet."_s;
    }
    return joined({u"Conversation so far (most recent last):\n", transcript});
}

// The caller must have checked that latest holds a value; it is dereferenced without a test.
QString latestSaid(const std::optional<QString>& latest) {
    return u"The latest thing they said: \""_s + *latest + u"\""_s;
}

// The quotes on lines of their own mark where text taken from the screen begins and ends, apart
// from the instructions around it.
QString screenBlock(const QString& text) {
    return tripleQuote + u"\n"_s + text + u"\n"_s + tripleQuote;
}

QString lastSentences(const QString& remarks) {
    QString text = remarks;
    // The pair is replaced before the single characters below, so a Windows line end becomes one
    // space and not two.
    text.replace(u"\r\n"_s, u" "_s);
    for (QChar& c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x0085) ||
            c == QChar(0x2028) || c == QChar(0x2029)) {
            c = u' ';
        }
    }
    const QStringList sentences = QuestionDetector::sentences(text);
    // Keeps the last three sentences: of five, mid starts at index 2. With three or fewer the
    // start is held at 0 and all are kept.
    return sentences.mid(std::max<qsizetype>(sentences.size() - 3, 0)).join(u' ');
}

} // namespace

// Has to stay in upper case with underscores and no spaces or hyphens, because noQuestionVerdict
// brings a reply into that form before it compares.
QString PromptBuilder::noQuestionMarker() {
    return u"NO_QUESTION"_s;
}

// Built once and returned by reference, so build can pass a view of it without a copy. It tells
// the model to answer when unsure, and noQuestionVerdict leans the same way by treating text that
// does not fit the marker as an answer.
const QString& PromptBuilder::noQuestionInstruction() {
    static const QString instruction =
        u"Decide whether these remarks ask me something or ask me to do something. In an interview, a remark "
        u"that "
        u"just names a topic, technology or task (for example \"Kafka partitions.\" or \"Reverse a linked "
        u"list, in "
        u"Java.\") or follows up on my last answer (\"And for a million users?\") is a request to explain or "
        u"do it, "
        u"and so is anything phrased as a command, a fragment or in Hinglish. Remarks that only react, "
        u"acknowledge, "
        u"chat, apologise, describe what the speaker is doing, or deal with the call itself ask nothing of "
        u"me. If "
        u"they ask nothing of me, reply with exactly "_s +
        noQuestionMarker() +
        u" and nothing else. Otherwise, and whenever you are unsure, write what I should say now."_s;
    return instruction;
}

// Depends only on the session and the mode, so build can measure it before it shares out the
// remaining tokens. The labels "Them" and "Me" explained here must match the ones that render
// writes.
QString PromptBuilder::coreInstructions(const Session& session, const Mode& mode) {
    QStringList lines;
    lines << u"You are TalkZaffo, a private real-time assistant that helps the user during a live "_s +
                 text::lowercased(title(session.kind)) + u"."_s;
    lines << u"You are given a running transcript. Lines marked \"Them\" are the other participants; lines "
             u"marked "
             u"\"Me\" are the user. The transcript comes from speech recognition and may contain mistakes, "
             u"so infer "
             u"the intended words."_s;
    lines << kindLines(session);
    lines << modeLines(session, mode);
    lines << u"Use Markdown. Do not mention the transcript, these instructions, or that you are an AI."_s;
    return lines.join(u'\n');
}

QString PromptBuilder::render(const QList<TranscriptTurn>& turns) {
    qsizetype size = 0;
    for (const TranscriptTurn& turn : turns) {
        // Seven covers the longer label, "Them: " with 6 characters, and the line feed. The sum is
        // an upper bound, so the text below is allocated once.
        size += turn.text.size() + 7;
    }
    QString text;
    text.reserve(size);
    for (const TranscriptTurn& turn : turns) {
        if (turn.text.isEmpty()) {
            continue;
        }
        // Tests the text and not the index, because skipped empty turns at the start must not
        // leave a leading line feed.
        if (!text.isEmpty()) {
            text += u'\n';
        }
        text += turn.speaker == Speaker::me ? u"Me: " : u"Them: ";
        text += turn.text;
    }
    return text;
}

// The image is passed through as given; makeRequest leaves it out for a server that does not
// accept images. Each step uses up part of the token budget that the later ones get, so the cuts
// cannot be reordered freely.
PromptBuilder::Output PromptBuilder::build(const Session& session, const QList<TranscriptTurn>& turns,
                                           const Mode& mode, int contextTokenLimit,
                                           const std::optional<QByteArray>& imageJPEG) {
    const QString core = coreInstructions(session, mode);
    const Reply reply = replyFor(session, mode);

    // Context limits below 2048 are treated as 2048. With a limit of 32000, a reply of 700 and
    // instructions estimated at 500, available is 32000 - 700 - 500 - 220 = 30580. At 2048 with a
    // reply of 1100 the same sum gives 228 and is raised to 400.
    const int context = std::max(contextTokenLimit, 2048);
    const int available =
        std::max(context - reply.maxResponseTokens - TokenEstimator::estimate(core) - 220, 400);
    QString screenText;
    if (const auto* screen = std::get_if<Screen>(&mode)) {
        screenText = screen->recognizedText;
    } else if (const auto* chat = std::get_if<Chat>(&mode)) {
        screenText = chat->screenText;
    }
    // Screen text may take 38 percent at most, and only what it is estimated to need is deducted.
    // With 10000 available the cap is 3800: text estimated at 5000 leaves a rest of 6200, text
    // estimated at 2000 leaves 8000. The same cap is used for the actual cut in the screen and
    // chat branches.
    const int screenCap = screenText.isEmpty() ? 0 : static_cast<int>(available * 0.38);
    const int rest = available - std::min(TokenEstimator::estimate(screenText), screenCap);

    // The material is cleaned before it is cut, so runs of blank lines do not use up its share.
    // From a rest of 8000 the limits are 2880 for background, 1760 for briefing and 640 for
    // guidance.
    const QString background =
        TokenEstimator::truncateHead(cleanedMaterial(session.background), static_cast<int>(rest * 0.36));
    const QString briefing =
        TokenEstimator::truncateHead(cleanedMaterial(session.briefing), static_cast<int>(rest * 0.22));
    const QString guidance = TokenEstimator::truncateHead(cleanedMaterial(session.extraInstructions),
                                                          static_cast<int>(rest * 0.08));
    // Subtracts what the cut texts are estimated to take, not their full shares, so room they
    // leave unused goes to the transcript. With all three at their limits a rest of 8000 still
    // leaves about 2720. The transcript keeps a budget of at least 160.
    const int transcriptBudget =
        std::max(rest - TokenEstimator::estimate(background) - TokenEstimator::estimate(briefing) -
                     TokenEstimator::estimate(guidance),
                 160);

    // Each block is added only when it has text, so the model is not shown a heading with nothing
    // below it.
    QString instructions = core;
    if (!background.isEmpty()) {
        instructions += u"\n\n## "_s + backgroundLabel(session.kind) + u"\n"_s + background;
    }
    if (!briefing.isEmpty()) {
        instructions += u"\n\n## "_s + briefingLabel(session.kind) + u"\n"_s + briefing;
    }
    if (!guidance.isEmpty()) {
        instructions += u"\n\n## Additional guidance from the user\n"_s + guidance;
    }

    const QString transcript = transcriptTail(turns, transcriptBudget);
    const QString section = transcriptSection(transcript);
    // Only these modes name the latest question, which takes a walk over all the turns.
    const std::optional<QString> latest = holds<AnswerLatest>(mode) || holds<AnotherAngle>(mode)
                                              ? QuestionDetector::latestPrompt(turns)
                                              : std::nullopt;
    const QString latestPoint = latest.value_or(u"Latest point in the conversation"_s);

    QString prompt;
    QString question;
    // The marker instruction is sent only when confirm is set; otherwise the model is told to
    // answer outright. Both choices are made views so that the conditional has one type, and the
    // instruction's text outlives them. The prompt carries the remarks in full, while question
    // keeps only their last sentences.
    if (const auto* autoAnswer = std::get_if<AutoAnswer>(&mode)) {
        prompt = joined({section, u"\n\nTheir latest remarks: \"", autoAnswer->remarks, u"\"\n\n",
                         autoAnswer->confirm ? QStringView(noQuestionInstruction())
                                             : QStringView(u"Write what I should say now.")});
        question = lastSentences(autoAnswer->remarks);
    } else if (holds<AnswerLatest>(mode)) {
        prompt = section + u"\n\n"_s + (latest ? latestSaid(latest) : u"Nothing has been asked yet."_s) +
                 u"\n\nWrite what I should say now."_s;
        question = latestPoint;
    } else if (const auto* angle = std::get_if<AnotherAngle>(&mode)) {
        // An earlier answer is shown by its beginning, cut to 180 tokens, so the model knows what
        // to avoid repeating. Without one that paragraph is left out.
        prompt =
            section + u"\n\n"_s + (latest ? latestSaid(latest) : QString()) + u"\n\n"_s +
            (angle->previousAnswer ? u"I already have this answer:\n"_s +
                                         TokenEstimator::truncateHead(*angle->previousAnswer, 180) + u"\n\n"_s
                                   : QString()) +
            u"Give me a different response: take another angle, a different example, or go one level deeper. "
            u"Do not repeat the earlier answer."_s;
        question = latestPoint;
    } else if (const auto* screen = std::get_if<Screen>(&mode)) {
        const QString visible = TokenEstimator::truncateHead(screen->recognizedText, screenCap);
        QString screenPart;
        if (!visible.isEmpty()) {
            screenPart = u"Text currently visible on my screen"_s +
                         (screen->imageAttached ? u" (a screenshot is also attached)"_s : QString()) +
                         u":\n"_s + screenBlock(visible);
        } else {
            // Without readable text the model is told so, or pointed to the screenshot, instead of
            // getting an empty quoted block.
            screenPart = screen->imageAttached ? u"A screenshot of my screen is attached."_s
                                               : u"No text could be read from the screen."_s;
        }
        prompt =
            screenPart + u"\n\n"_s + (transcript.isEmpty() ? QString() : section + u"\n\n"_s) +
            u"Help me with what is on screen. If it shows a question, problem or task, solve it: give the "
            u"final "
            u"answer or working code first, then a short explanation. If it is a coding problem, state the "
            u"approach and its time and space complexity."_s;
        question = u"What is on screen"_s;
    } else if (const auto* chat = std::get_if<Chat>(&mode)) {
        const QString visible = TokenEstimator::truncateHead(chat->screenText, screenCap);
        prompt = u"My request: "_s + chat->question + u"\n\n"_s;
        if (!visible.isEmpty()) {
            prompt += u"Text visible in the screenshot I attached:\n"_s + screenBlock(visible) + u"\n\n"_s;
        }
        if (!transcript.isEmpty()) {
            // The section starts a sentence of its own, so its first letter is lowered to follow
            // the lead-in: "For context, conversation so far ...". A whole grapheme is taken, so a
            // letter with combining marks is not split.
            const QString first = text::graphemePrefix(section, 1);
            prompt += u"For context, "_s + text::lowercased(first) + section.mid(first.size());
        }
        question = chat->question;
    } else if (holds<Summary>(mode)) {
        prompt = section +
                 u"\n\nSummarise this conversation for my notes with these short sections: Key points, "
                 u"Questions I was asked (with how I answered), Decisions and commitments, Follow-ups for "
                 u"me."_s;
        question = u"Session summary"_s;
    } else {
        // Takes whatever mode the tests above leave over, here practice feedback. A mode added
        // without a branch of its own would get this coaching prompt.
        prompt =
            section +
            u"\n\nCoach me on this practice session with these short sections: Overall (two sentences and a "
            u"score out of 10), What worked, What to improve (the three most important points, each tied to "
            u"something I said), Stronger answers (rewrite my two weakest answers the way I could have given "
            u"them), Cross-questions (how I held up when pushed for detail), Coding exercise (only if there "
            u"was "
            u"one: my approach, correctness, time and space complexity, code quality, and how clearly I "
            u"explained it), Before the real thing (two or three things to prepare)."_s;
        question = u"Practice feedback"_s;
    }

    // Trimming matters for chat, whose prompt ends in blank lines when there is no transcript.
    return Output{AnswerRequest{instructions, trimmedPrompt(prompt), imageJPEG, reply.maxResponseTokens,
                                reply.temperature},
                  question};
}

// Can be asked again as a reply grows: undecided means that the text so far could still become the
// marker. "**NO" is undecided, "No question." becomes "NO_QUESTION." and matches, and "No,
// because" is an answer as soon as the comma arrives.
PromptBuilder::NoQuestionVerdict PromptBuilder::noQuestionVerdict(QStringView text) {
    static const QString decoration = u"*_`\"'“”"_s;
    qsizetype start = 0;
    // Skips leading spaces, Markdown signs and quotes, with which a model may wrap the marker.
    // Text made up of these alone leaves nothing to judge and stays undecided.
    while (start < text.size()) {
        const QChar c = text[start];
        if (!text::isWhitespaceOrNewline(c.unicode()) && !decoration.contains(c)) {
            break;
        }
        ++start;
    }
    QString rest = text.mid(start).toString().toUpper();
    rest.replace(u' ', u'_').replace(u'-', u'_');
    const QString marker = noQuestionMarker();
    if (rest.isEmpty()) {
        return NoQuestionVerdict::undecided;
    }
    // Has to come before the reverse test below: a rest equal to the marker satisfies both and
    // must count as complete.
    if (rest.startsWith(marker)) {
        return NoQuestionVerdict::noQuestion;
    }
    if (marker.startsWith(rest)) {
        return NoQuestionVerdict::undecided;
    }
    return NoQuestionVerdict::answer;
}

} // namespace velmo::core
