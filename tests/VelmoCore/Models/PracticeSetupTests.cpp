/*
 * Checks how PracticeSetup stores its arguments, splits the topics text and compares with another
 * setup. The constructor raises counts that are too low, and topicList() derives the separate
 * topics from the text on request. The offered coding languages are checked for duplicates.
 */
#include "Models/PracticeSetup.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>
#include <limits>

using namespace velmo::core;
using namespace Qt::StringLiterals;

namespace {

// Fixes the other arguments, so two results differ in their topics alone.
PracticeSetup withTopics(QString topics) {
    return PracticeSetup(std::move(topics), PracticeRound::technical, PracticeDifficulty::medium, 5, 2, true,
                         u"Python"_s);
}

TEST(PracticeSetup, ConstructorHoldsTheLowerLimitsOnly) {
    struct Case {
        int questionCount;
        int crossQuestions;
        int storedQuestions;
        int storedCrossQuestions;
    };
    // At least 1 question and 0 cross questions are stored: -7 becomes 1 and -1 becomes 0. Large
    // values such as 40 and 12 pass through, so an upper limit has to be applied elsewhere if one
    // is needed.
    const Case cases[] = {
        {0, -1, 1, 0},
        {-7, 0, 1, 0},
        {1, 3, 1, 3},
        {40, 12, 40, 12},
        {std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), 1, 0},
    };
    for (const Case& c : cases) {
        const PracticeSetup setup(u"Swift"_s, PracticeRound::mixed, PracticeDifficulty::hard, c.questionCount,
                                  c.crossQuestions, false, u"Go"_s);
        EXPECT_EQ(setup.questionCount(), c.storedQuestions) << c.questionCount;
        EXPECT_EQ(setup.crossQuestions(), c.storedCrossQuestions) << c.crossQuestions;
        EXPECT_EQ(setup.topics(), u"Swift"_s);
        EXPECT_EQ(setup.round(), PracticeRound::mixed);
        EXPECT_EQ(setup.difficulty(), PracticeDifficulty::hard);
        EXPECT_FALSE(setup.includesCoding());
        EXPECT_EQ(setup.codingLanguage(), u"Go"_s);
    }
}

TEST(PracticeSetup, TopicList) {
    struct Case {
        QString topics;
        QStringList items;
    };
    // Commas, semicolons and line feeds separate; the pieces are then trimmed and empty ones
    // dropped. In "Graphs\r\nTrees\r\n" the trim removes the carriage returns. Repeats and letter
    // case are kept. U+2028 inside a topic does not split it, and no-break spaces at its ends are
    // trimmed.
    const Case cases[] = {
        {u"a, b;c\n d "_s, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}},
        {u"  System design  "_s, {u"System design"_s}},
        {u"Graphs\r\nTrees\r\n"_s, {u"Graphs"_s, u"Trees"_s}},
        {u" ,;\n ; \t,"_s, {}},
        {QString(), {}},
        {u"SQL, sql, SQL"_s, {u"SQL"_s, u"sql"_s, u"SQL"_s}},
        {u"C++ / Rust|Go\tJava"_s, {u"C++ / Rust|Go\tJava"_s}}, // no other character separates
        {u"a\rb"_s, {u"a\rb"_s}},                               // a lone carriage return is no line feed
        {u"résumé\u2028tips;\u00A0naïve\u00A0"_s, {u"résumé\u2028tips"_s, u"naïve"_s}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withTopics(c.topics).topicList(), c.items) << c.topics.toStdString();
    }
}

TEST(PracticeSetup, EqualityComparesTextsExactly) {
    const PracticeSetup python = withTopics(u"a"_s);
    EXPECT_EQ(python, withTopics(u"a"_s));
    // Differs from python in the letter case of the coding language alone; the last comparison
    // varies just the number of cross questions.
    EXPECT_NE(python, PracticeSetup(u"a"_s, PracticeRound::technical, PracticeDifficulty::medium, 5, 2, true,
                                    u"python"_s));
    EXPECT_NE(python, withTopics(u"a "_s));
    EXPECT_NE(python, PracticeSetup(u"a"_s, PracticeRound::technical, PracticeDifficulty::medium, 5, 3, true,
                                    u"Python"_s));
}

TEST(PracticeSetup, CodingLanguagesOfferTheDefaultOnce) {
    QStringList languages = PracticeSetup::codingLanguages();
    EXPECT_EQ(languages.size(), 9);
    EXPECT_EQ(languages.front(), u"Python"_s);
    // removeDuplicates() returns how many entries it removed, so 0 means that no language is
    // listed twice. It changes the list, which is why languages is a copy that is not const.
    EXPECT_EQ(languages.removeDuplicates(), 0);
}

} // namespace
