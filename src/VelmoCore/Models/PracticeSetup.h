#pragma once

#include "Models/PracticeDifficulty.h"
#include "Models/PracticeRound.h"

#include <QString>
#include <QStringList>

namespace velmo::core {

// A mock interview before it starts. At least one main question, and no negative number of
// cross-questions after each answer; there are no upper limits here.
class PracticeSetup {
public:
    PracticeSetup(QString topics, PracticeRound round, PracticeDifficulty difficulty, int questionCount,
                  int crossQuestions, bool includesCoding, QString codingLanguage);

    // As typed: items separated by commas, semicolons or line breaks.
    const QString& topics() const { return topics_; }
    PracticeRound round() const { return round_; }
    PracticeDifficulty difficulty() const { return difficulty_; }
    int questionCount() const { return questionCount_; }
    int crossQuestions() const { return crossQuestions_; }
    bool includesCoding() const { return includesCoding_; }
    const QString& codingLanguage() const { return codingLanguage_; }

    // The topics split at ",", ";" and line feeds, each trimmed, empty ones dropped, order kept.
    QStringList topicList() const;

    // The languages the set-up offers; codingLanguage is not checked against them.
    static const QStringList& codingLanguages();

    bool operator==(const PracticeSetup&) const = default;

private:
    QString topics_;
    PracticeRound round_;
    PracticeDifficulty difficulty_;
    int questionCount_;
    int crossQuestions_;
    bool includesCoding_;
    QString codingLanguage_;
};

} // namespace velmo::core
