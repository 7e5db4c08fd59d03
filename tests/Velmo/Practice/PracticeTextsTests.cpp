/*
 * Compares two caption functions with their exact texts: one picks among three sentences from the
 * topics, role and briefing, the other words the number of follow-ups. Changing a caption's
 * wording means changing it here too.
 */
#include "Screens/Practice/PracticeTexts.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace velmo::app;

namespace {

TEST(PracticeTextsTest, TheTopicsCaptionFollowsTopicsThenTheSession) {
    const QString typed = QStringLiteral("The interviewer takes these in turn, separated by commas.");
    const QString session =
        QStringLiteral("Leave empty to be asked about the role and job description of this session.");
    const QString general =
        QStringLiteral("Separate topics with commas. Leave empty to be asked about the role in general.");
    struct Case {
        QString topics;
        QString role;
        QString briefing;
        QString caption;
    };
    // Topics are looked at first: non-blank ones give the typed caption whether or not a role or
    // briefing is set. Blank topics, such as a space and a newline, count as empty; then a role or
    // a briefing alone is enough for the session caption, and with neither the general one is due.
    const Case cases[] = {
        {QStringLiteral("Docker, Go"), {}, {}, typed},
        {QStringLiteral("Docker"), QStringLiteral("SRE"), QStringLiteral("Pager duty"), typed},
        {QStringLiteral(" \n\t \n"), {}, {}, general},
        {QStringLiteral(" \n"), QStringLiteral("SRE"), {}, session},
        {{}, QStringLiteral("SRE"), {}, session},
        {{}, {}, QStringLiteral("Pager duty"), session},
        // Stored as they are: a role of spaces still counts.
        {{}, QStringLiteral("  "), {}, session},
        {{}, {}, {}, general},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PracticeTexts::topicsCaption(c.topics, c.role, c.briefing), c.caption)
            << c.topics.toStdString();
}

TEST(PracticeTextsTest, TheCrossQuestionsCaptionCountsFollowUps) {
    EXPECT_EQ(PracticeTexts::crossQuestionsCaption(0), "No follow-ups: one answer per question.");
    // One follow-up is singular, while 2 and 3 share the plural wording.
    EXPECT_EQ(PracticeTexts::crossQuestionsCaption(1),
              "Up to 1 follow-up on each answer, digging into what you said.");
    EXPECT_EQ(PracticeTexts::crossQuestionsCaption(2),
              "Up to 2 follow-ups on each answer, digging into what you said.");
    EXPECT_EQ(PracticeTexts::crossQuestionsCaption(3),
              "Up to 3 follow-ups on each answer, digging into what you said.");
}

} // namespace
