#include "Practice/InterviewerPrompt.h"
#include "Practice/InterviewerReply.h"

#include <gtest/gtest.h>

using velmo::core::InterviewerPrompt;
using velmo::core::InterviewerReply;

namespace {

const QString fixedProblemLine =
    "I've put a problem on your screen. Take a moment to read it, and talk me through "
    "your approach before you start coding.";

TEST(InterviewerReply, ReadsTheChoiceMarkerAtTheVeryStartOnly) {
    struct Case {
        QString reply;
        std::optional<bool> choseFollowUp;
        QString spoken;
    };
    const std::vector<Case> cases = {
        {"**[FOLLOW-UP]** Why did you pick Kafka?", true, "Why did you pick Kafka?"},
        {"  [ followup ] How exactly?", true, "How exactly?"},
        {"[Follow up] - What happens when a broker fails?", true, "What happens when a broker fails?"},
        {"Follow_Up: And at ten times the load?", true, "And at ten times the load?"},
        {"next: Okay. Let's move on to testing.", false, "Okay. Let's move on to testing."},
        {"NEXT: Got it.", false, "Got it."},
        {"[NEXT] — Got it. Tell me about a conflict.", false, "Got it. Tell me about a conflict."},
        {"**NEXT:** Fine.", false, "Fine."},
        {"Okay.\n[FOLLOW-UP] Why?", std::nullopt, "Okay. [FOLLOW-UP] Why?"},
        {"Next, tell me about caching.", std::nullopt, "Next, tell me about caching."},
        {"Nextly: hmm.", std::nullopt, "Nextly: hmm."},
    };
    for (const auto& c : cases) {
        const auto reply = InterviewerReply::parse(c.reply, false);
        EXPECT_EQ(reply.choseFollowUp, c.choseFollowUp) << c.reply.toStdString();
        EXPECT_EQ(reply.spoken, c.spoken) << c.reply.toStdString();
        EXPECT_FALSE(reply.problem);
    }
}

TEST(InterviewerReply, SplitsTheProblemFromWhatIsSaid) {
    struct Case {
        QString reply;
        bool expectsProblem;
        QString spoken;
        std::optional<QString> problem;
    };
    const std::vector<Case> cases = {
        {"SAY: Here is a short one, it's on your screen.\nPROBLEM:\n**Two Sum**\nFind two numbers.\n", true,
         "Here is a short one, it's on your screen.", "**Two Sum**\nFind two numbers."},
        {"say: Have a look.\n**PROBLEM**: **Reverse a list**\nIn place.", true, "Have a look.",
         "**Reverse a list**\nIn place."},
        {"**SAY:** Take a look.\n  problem:  Merge intervals.", true, "Take a look.", "Merge intervals."},
        {"**Two Sum**\nFind two numbers that add up to a target.", true, fixedProblemLine,
         "**Two Sum**\nFind two numbers that add up to a target."},
        {"SAY: Here it is.\nPROBLEM:\n   \n", true, "Here it is.", std::nullopt},
        {"SAY: No problem today.", false, "No problem today.", std::nullopt},
        // A marker in front of the SAY line goes first.
        {"[NEXT] SAY: Let's code.\nPROBLEM: Sort it.", true, "Let's code.", "Sort it."},
        // The label must start a line.
        {"SAY: Think about the PROBLEM: then code.", false, "Think about the PROBLEM: then code.",
         std::nullopt},
    };
    for (const auto& c : cases) {
        const auto reply = InterviewerReply::parse(c.reply, c.expectsProblem);
        EXPECT_EQ(reply.spoken, c.spoken) << c.reply.toStdString();
        EXPECT_EQ(reply.problem, c.problem) << c.reply.toStdString();
    }
}

// Labels are found line by line: a run of blank lines before some text costs linear time and never
// makes the matcher give up, which would lose the problem or speak the label.
TEST(InterviewerReply, LabelsAfterManyBlankLinesAreStillFound) {
    struct Case {
        const char* name;
        QString reply;
        bool expectsProblem;
        QString spoken;
        std::optional<QString> problem;
    };
    const QString blankLines = QStringLiteral("\n").repeated(10000);
    const QString spacedLines = QStringLiteral(" \t\r\n").repeated(10000);
    const std::vector<Case> cases = {
        {"problem after empty lines", "SAY: Here it is." + blankLines + "Read it.\nPROBLEM: Two Sum", true,
         "Here it is. Read it.", "Two Sum"},
        {"problem after lines of spaces",
         "SAY: Here it is." + spacedLines + "Read it.\n  **PROBLEM**: Two Sum", true, "Here it is. Read it.",
         "Two Sum"},
        {"say label after empty lines", "Right." + blankLines + "Well.\nSAY: Next one.", false,
         "Right. Well. Next one.", std::nullopt},
        {"say label after lines of spaces", "Right." + spacedLines + "Well.\n say: Next one.", false,
         "Right. Well. Next one.", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto reply = InterviewerReply::parse(c.reply, c.expectsProblem);
        EXPECT_EQ(reply.spoken, c.spoken) << c.name;
        EXPECT_EQ(reply.problem, c.problem) << c.name;
    }
}

TEST(InterviewerReply, SpokenTextIsCleanedForSpeech) {
    struct Case {
        QString line;
        QString spoken;
    };
    const std::vector<Case> cases = {
        {"Interviewer (you): “**Great**, let's go on.”", "Great, let's go on."},
        {"interviewer: Tell me more.", "Tell me more."},
        {"  Me :  \"Okay.\" ", "Okay."},
        {"You: Use snake_case names?", "Use snakecase names?"},
        {"## Heading\n\n`code`   and\ttabs", "Heading code and tabs"},
        {"Your turn: go ahead.", "Your turn: go ahead."},
        {"“”", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InterviewerPrompt::spokenText(c.line), c.spoken) << c.line.toStdString();
    }
}

} // namespace
