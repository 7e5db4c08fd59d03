/*
 * Checks the rules that decide which words of the other speaker deserve an answer. Text is split
 * into sentences and words, and word tables then tell questions, small talk and call logistics
 * apart. On top of that, latestPrompt picks a text from a list of turns, and substance strips a
 * text down to the sentences that matter. The functions are static and take their input as
 * arguments, so the cases do not depend on one another. Many rows sit just on either side of a
 * limit, so a changed limit shows up as a failed row.
 */
#include "Transcript/QuestionDetector.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace velmo::core;
using namespace Qt::StringLiterals;

namespace {

struct FlagCase {
    QString text;
    bool expected;
};

// Sizes and a few positions pin the tables down: adding, dropping or moving an entry in front of a
// checked index breaks this test, and the numbers have to be updated with the table.
TEST(QuestionDetector, TablesHoldEveryEntryInOrder) {
    const auto& openers = QuestionDetector::openers();
    ASSERT_EQ(openers.size(), 91);
    EXPECT_EQ(openers.front(), u"what"_s);
    EXPECT_EQ(openers[9], u"can you"_s);
    EXPECT_EQ(openers[35], u"do"_s);
    EXPECT_EQ(openers.back(), u"consider"_s);
    EXPECT_EQ(QuestionDetector::hinglishCues().size(), 44);
    EXPECT_TRUE(QuestionDetector::hinglishCues().contains(u"\u0915\u0939\u093E\u0901"_s));
    EXPECT_EQ(QuestionDetector::smallTalkWords().size(), 93);
    // The word rule cuts "that's" into "that" and "s", so the lone letter has to be in the table
    // for such phrases to count as small talk.
    EXPECT_TRUE(QuestionDetector::smallTalkWords().contains(u"s"_s));
    const auto& cues = QuestionDetector::logisticsCues();
    ASSERT_EQ(cues.size(), 21);
    EXPECT_EQ(cues.front(), u"hear me"_s);
    EXPECT_EQ(cues.back(), u"lagging"_s);
}

TEST(QuestionDetector, WordRuleSplitsAtEverythingButLettersMarksAndNumbers) {
    EXPECT_EQ(QuestionDetector::words(u"Don't stop"_s), (QStringList{u"don"_s, u"t"_s, u"stop"_s}));
    EXPECT_EQ(QuestionDetector::words(u"e-mail me at 10.30!"_s),
              (QStringList{u"e"_s, u"mail"_s, u"me"_s, u"at"_s, u"10"_s, u"30"_s}));
    // Vowel signs and the virama stay inside a Devanagari word.
    EXPECT_EQ(QuestionDetector::words(u"\u0915\u094D\u092F\u093E?"_s),
              (QStringList{u"\u0915\u094D\u092F\u093E"_s}));
    // Canonically equivalent spellings give equal words.
    EXPECT_EQ(QuestionDetector::words(u"CAFE\u0301"_s), QuestionDetector::words(u"caf\u00E9"_s));
    EXPECT_TRUE(QuestionDetector::words(u" ... "_s).isEmpty());
}

// A full stop, question mark or exclamation mark ends a sentence and stays with it, even without a
// space after it, which is why 3.5 is cut in two. A line feed also ends one but is dropped. Pieces
// are trimmed and blank ones left out.
TEST(QuestionDetector, SentencesEndAtTerminatorsThatStandAlone) {
    const struct {
        QString text;
        QStringList sentences;
    } cases[] = {
        {u"Hi. How are you? Fine!"_s, {u"Hi."_s, u"How are you?"_s, u"Fine!"_s}},
        {u"Wait..."_s, {u"Wait."_s, u"."_s, u"."_s}},
        {u"It costs 3.5 dollars"_s, {u"It costs 3."_s, u"5 dollars"_s}},
        {u"line one\n  line two  "_s, {u"line one"_s, u"line two"_s}},
        // CR LF is one character, not a line feed.
        {u"line one\r\nline two"_s, {u"line one\r\nline two"_s}},
        // A full stop carrying a combining mark is not a full stop.
        {u"one .\u0301 two"_s, {u"one .\u0301 two"_s}},
        {u" \n\n "_s, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuestionDetector::sentences(c.text), c.sentences) << c.text.toStdString();
    }
}

// The length is measured after trimming: "   why?   " has ten characters but only four that count.
// "Explain" has seven and fails, while "Explain." has eight and passes. One matching sentence is
// enough, as in "What a day. What is a heap.", where the first alone is an exclamation and would
// not count.
TEST(QuestionDetector, LooksLikeQuestion) {
    const FlagCase cases[] = {
        {u"why?"_s, false}, // fewer than 8 characters, question mark or not
        {u"   why?   "_s, false},
        {u"Explain"_s, false},
        {u"Why though?"_s, true},
        {u"ok... so what?"_s, true},
        {u"Tell me about yourself."_s, true},
        {u"So, okay, walk me through your project."_s, true},
        {u"so, okay\u2026 what is a hash map"_s, true},
        {u"So; what is this thing"_s, false}, // only commas and ellipses are trimmed off lead-ins
        {u"What a great answer."_s, false},
        {u"What a day. What is a heap."_s, true},
        {u"Isolation levels matter."_s, false},
        {u"Is this right"_s, true},
        {u"Show me the code"_s, true},
        {u"Showcase went well"_s, false},
        {u"Explain."_s, true},
        {u"Implement a stack, please!"_s, true},
        {u"Um, let's say you have a million rows"_s, true},
        {u"Aap kya kar rahe ho"_s, true},
        {u"\u0906\u092A \u0915\u094D\u092F\u093E \u0915\u0930 \u0930\u0939\u0947 \u0939\u094B"_s, true},
        {u"Yeh kaise"_s, true},
        {u"Kyanite is a mineral"_s, false}, // cues are whole words
        {u"I think we are done here."_s, false},
        {u"The weather is nice today"_s, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuestionDetector::looksLikeQuestion(c.text), c.expected) << c.text.toStdString();
    }
}

// The id is made from the end time, so 12 gives "t12", and the start is set one second before the
// end. Turns in one list need different end times to have different ids.
TranscriptTurn turn(Speaker speaker, QString text, double end, bool isVolatile = false) {
    return {u"t"_s + QString::number(end), speaker, std::move(text), end - 1, end, isVolatile};
}

TEST(QuestionDetector, LatestPromptIsNothingWithoutWordsOfTheOtherSide) {
    // Words of the user alone do not count, and neither does a turn of the other side with an
    // empty text.
    EXPECT_EQ(QuestionDetector::latestPrompt({}), std::nullopt);
    EXPECT_EQ(QuestionDetector::latestPrompt({turn(Speaker::me, u"What is a heap?"_s, 2)}), std::nullopt);
    EXPECT_EQ(
        QuestionDetector::latestPrompt({turn(Speaker::them, QString(), 2), turn(Speaker::me, u"Hi"_s, 3)}),
        std::nullopt);
}

// The user's last final turn is the reference point. Among what the other side said after it, a
// question wins over newer words that are not one. When nothing was said after it, the newest text
// is taken, even if an older one is a question.
TEST(QuestionDetector, LatestPromptPrefersTheNewestRecentQuestion) {
    // A question, then a separate "okay", both after the user's last final turn.
    EXPECT_EQ(QuestionDetector::latestPrompt({turn(Speaker::me, u"I built a cache."_s, 10),
                                              turn(Speaker::them, u"How did you invalidate it"_s, 12),
                                              turn(Speaker::them, u"Okay."_s, 15)}),
              u"How did you invalidate it"_s);
    // Everything the other side said ended before the user's last final turn: the newest of it.
    EXPECT_EQ(QuestionDetector::latestPrompt({turn(Speaker::them, u"What is a heap?"_s, 5),
                                              turn(Speaker::them, u"Right, thanks."_s, 6),
                                              turn(Speaker::me, u"It is a tree."_s, 10)}),
              u"Right, thanks."_s);
    // A volatile turn of the user sets no reference point.
    EXPECT_EQ(QuestionDetector::latestPrompt({turn(Speaker::them, u"What is a heap?"_s, 5),
                                              turn(Speaker::them, u"Right, thanks."_s, 6),
                                              turn(Speaker::me, u"It is a tree"_s, 10, true)}),
              u"What is a heap?"_s);
}

TEST(QuestionDetector, LatestPromptKeepsTheLastThreeSentencesOnOneLine) {
    EXPECT_EQ(QuestionDetector::latestPrompt({turn(Speaker::them, u"One. Two. Three. Four. Five?"_s, 5)}),
              u"Three. Four. Five?"_s);
    // The line feeds make three sentences of this text, which is just the limit, and joining them
    // with spaces puts them on one line.
    EXPECT_EQ(QuestionDetector::latestPrompt({turn(Speaker::them, u"Tell me\nabout\nyour work"_s, 5)}),
              u"Tell me about your work"_s);
}

// Sentences are judged one by one and the remaining ones joined. A logistics cue drops a sentence
// only up to 12 words, so that a longer question that happens to mention the network survives. If
// no sentence remains, the result is nullopt and not an empty text.
TEST(QuestionDetector, SubstanceDropsSmallTalkAndShortLogistics) {
    const struct {
        QString text;
        std::optional<QString> expected;
    } cases[] = {
        {u"Can you hear me? Okay. Explain recursion."_s, u"Explain recursion."_s},
        // 13 words: kept despite "network".
        {u"Tell me how the network layer handles retries when the packets are lost."_s,
         u"Tell me how the network layer handles retries when the packets are lost."_s},
        // 12 words: dropped for "network".
        {u"Tell me how the network layer handles retries when packets are lost."_s, std::nullopt},
        {u"Is networking hard"_s, std::nullopt}, // cues are plain substrings
        {u"Okay. Sure, that's fine!"_s, std::nullopt},
        // Nine small-talk words are no longer small talk.
        {u"Okay okay okay okay okay okay okay okay okay."_s,
         u"Okay okay okay okay okay okay okay okay okay."_s},
        {u"Hmm.  Design a URL shortener!\nYou are muted."_s, u"Design a URL shortener!"_s},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuestionDetector::substance(c.text), c.expected) << c.text.toStdString();
    }
}

// Small talk needs at least one word, at most eight, and no word from outside the table. "Okay,
// got it, thanks, now tell me more" has exactly eight words, so it fails for its vocabulary and
// not for its length.
TEST(QuestionDetector, SmallTalk) {
    const FlagCase cases[] = {
        {u"Okay, got it, thanks!"_s, true},
        {u"That's fine"_s, true},
        {u"Okay, got it, thanks, now tell me more"_s, false},
        {u"yes yes yes yes yes yes yes yes"_s, true},
        {u"yes yes yes yes yes yes yes yes yes"_s, false},
        {u"..."_s, false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuestionDetector::isSmallTalk(c.text), c.expected) << c.text.toStdString();
    }
}

// Two ways lead to true: a question mark on a text that is long enough, as in "Really?", or a
// known starter followed by more words, with no question mark needed. "Can I." has six characters
// and so passes the length test, but nothing follows the starter. Starters end at a word edge,
// which rules out "Isthe".
TEST(QuestionDetector, AsksForClarification) {
    const FlagCase cases[] = {
        {u"Should I use recursion here."_s, true},
        {u"Can I."_s, false}, // a starter alone
        {u"Wait?"_s, false},  // fewer than 6 characters
        {u"Really?"_s, true},
        {u"So, can we skip this part"_s, true},
        {u"What if the list is empty"_s, true},
        {u"Is the input sorted!"_s, true},
        {u"Isthe input sorted"_s, false},
        {u"What a nice idea there"_s, false},
        {u"I will use a hash map."_s, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuestionDetector::asksForClarification(c.text), c.expected) << c.text.toStdString();
    }
}

} // namespace
