#pragma once

#include <QString>

namespace velmo::app::PracticeTexts {

// Under the topics: how typed topics are used, or what is asked about without them. The role and
// the briefing count as they are stored, untrimmed.
QString topicsCaption(const QString& topics, const QString& role, const QString& briefing);
// How many follow-up questions come after each answer.
QString crossQuestionsCaption(int crossQuestions);

} // namespace velmo::app::PracticeTexts
