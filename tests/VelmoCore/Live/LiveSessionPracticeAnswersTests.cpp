#include "AI/AnswerStreamFeed.h"
#include "PracticeSessionFixture.h"

using namespace velmo::core;
using velmo::test::PracticeSessionFixture;
using namespace Qt::StringLiterals;

namespace {

// Automatic answers in a practice interview: the interviewer's lines are the other side's remarks.
class LivePracticeAnswers : public PracticeSessionFixture {
protected:
    LivePracticeAnswers() { settings.setAutoAnswer(true); }

    // Replies to the interviewer's request and lets the line be heard for `seconds`.
    void interviewerSpeaks(const QString& line, double seconds) {
        // A turn asks on the next turn of the loop.
        time.runPending();
        engine->reply({line});
        time.runPending();
        time.advance(seconds);
    }
    void lineEnds() {
        voice->finishLine();
        time.runPending();
    }
    // Whether automatic request `request` answers exactly this remark.
    bool asksAbout(qsizetype request, const QString& remark) const {
        return engine->requests().size() > request && engine->requests().at(request).prompt.contains(
                                                          u"Their latest remarks: \""_s + remark + u"\"\n"_s);
    }
};

TEST_F(LivePracticeAnswers, EveryLineButTheClosingOneGetsAnAutomaticAnswer) {
    auto live = startPractice(setup(1, 0, false));
    const QString question = QStringLiteral("Tell me about a project you are proud of?");
    interviewerSpeaks(question, 1);
    ASSERT_EQ(engine->requests().size(), 2);
    EXPECT_TRUE(asksAbout(1, question));
    engine->reply({QStringLiteral("I built a job queue.")});
    time.runPending();
    lineEnds();
    ASSERT_EQ(live->state().messages().size(), 1);
    EXPECT_EQ(live->state().messages().at(0).status, AIMessageStatus::complete);

    time.advance(4);
    live->finishPracticeAnswer();
    const QString invitation = QStringLiteral("Do you have any questions for me?");
    interviewerSpeaks(invitation, 1);
    ASSERT_EQ(engine->requests().size(), 4);
    EXPECT_TRUE(asksAbout(3, invitation));
    // The first line is answered; only the new one is asked about.
    engine->reply({QStringLiteral("What does a normal week look like?")});
    time.runPending();
    lineEnds();

    time.advance(4);
    live->finishPracticeAnswer();
    interviewerSpeaks(QStringLiteral("Thank you, that is all from me. Goodbye!"), 5);
    lineEnds();
    time.advance(5);
    EXPECT_EQ(engine->requests().size(), 5);
    EXPECT_EQ(live->state().practice(), PracticeState::finished);
    EXPECT_EQ(live->state().messages().size(), 2);
}

TEST_F(LivePracticeAnswers, AnAnswerConfirmedAfterTheLineWasSaidCoversTheWholeLine) {
    auto live = startPractice(setup());
    // Not a question by its words: the model confirms first, and here it replies only after the
    // voice has finished the line, which moved the line's end.
    interviewerSpeaks(QStringLiteral("Let us start with your background in distributed systems."), 1);
    ASSERT_EQ(engine->requests().size(), 2);
    EXPECT_EQ(live->state().autoAnswer(), AutoAnswerStatus::checking);
    time.advance(3);
    lineEnds();
    engine->reply({QStringLiteral("I spent four years on a payments platform.")});
    time.runPending();
    ASSERT_EQ(live->state().messages().size(), 1);
    const auto lines = interviewerLines(*live);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(lines[0].startedAt, lines[0].endedAt);
    EXPECT_EQ(live->answeredThrough(), lines[0].endedAt);
}

} // namespace
