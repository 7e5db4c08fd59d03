/*
 * Chooses the captions of the practice form from the values passed in, without keeping any state.
 */
#include "Screens/Practice/PracticeTexts.h"

namespace velmo::app::PracticeTexts {

QString topicsCaption(const QString& topics, const QString& role, const QString& briefing) {
    // Topics of nothing but spaces count as empty and fall through to the texts below.
    if (!topics.trimmed().isEmpty())
        return QStringLiteral("The interviewer takes these in turn, separated by commas.");
    // Either one is enough.
    if (!role.isEmpty() || !briefing.isEmpty())
        return QStringLiteral("Leave empty to be asked about the role and job description of this session.");
    return QStringLiteral("Separate topics with commas. Leave empty to be asked about the role in general.");
}

QString crossQuestionsCaption(int crossQuestions) {
    if (crossQuestions == 0)
        return QStringLiteral("No follow-ups: one answer per question.");
    // The second placeholder is the plural ending: 1 gives "Up to 1 follow-up on", 3 gives "Up to
    // 3 follow-ups on".
    return QStringLiteral("Up to %1 follow-up%2 on each answer, digging into what you said.")
        .arg(crossQuestions)
        .arg(crossQuestions == 1 ? QString() : QStringLiteral("s"));
}

} // namespace velmo::app::PracticeTexts
