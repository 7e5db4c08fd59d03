#pragma once

#include "AI/AnswerRequest.h"
#include "Models/PracticeSetup.h"
#include "Models/Session.h"
#include "Practice/InterviewerMove.h"
#include "Practice/InterviewerStep.h"
#include "Practice/PracticeProgress.h"
#include "Transcript/TranscriptTurn.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo::core {

// The texts that tell the practice interviewer model what to do, and the assembly of one
// interviewer request. Pure functions, called on the main thread.
class InterviewerPrompt {
public:
    InterviewerPrompt() = delete;

    // Who the model plays and how it talks, one line each.
    static QStringList persona(const Session& session, const PracticeSetup& setup);
    // What main question `number` is to be about: "make it …".
    static QString mainQuestionFocus(int number, const PracticeSetup& setup);
    static QString moveInstruction(const InterviewerMove& move, const PracticeSetup& setup);
    // `sharingScreen`: the candidate shares the screen with the interviewer. No text depends on the
    // progress.
    static QString stepInstruction(const InterviewerStep& step, const Session& session,
                                   const PracticeSetup& setup, const PracticeProgress& progress,
                                   bool sharingScreen);
    // The interview so far, committed turns only, one line each.
    static QString render(const QList<TranscriptTurn>& turns);
    // A line cleaned for speech: no Markdown marks, speaker label or surrounding quotes.
    static QString spokenText(const QString& text);

    // The request for one interviewer turn. `problem`: the coding problem given so far;
    // `screenText`: the text read from the candidate's shared screen, absent when no screenshot
    // was taken. The caller adds the screenshot itself when it sends one.
    static AnswerRequest request(const InterviewerStep& step, const Session& session,
                                 const PracticeSetup& setup, const PracticeProgress& progress,
                                 const QList<TranscriptTurn>& turns, const std::optional<QString>& problem,
                                 const std::optional<QString>& screenText, bool sharingScreen,
                                 bool imageAttached, int contextTokenLimit);
};

} // namespace velmo::core
