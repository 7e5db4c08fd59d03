/*
 * Builds the mock-interview settings and derives the list of topics from the typed text. The
 * counts are corrected once, in the constructor, and the class has no setters.
 */
#include "Models/PracticeSetup.h"

#include "Text/TextRules.h"

#include <QRegularExpression>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace velmo::core {

// Low counts are raised without an error: 0 questions become 1, and -2 cross-questions become 0.
PracticeSetup::PracticeSetup(QString topics, PracticeRound round, PracticeDifficulty difficulty,
                             int questionCount, int crossQuestions, bool includesCoding,
                             QString codingLanguage)
    : topics_(std::move(topics)), round_(round), difficulty_(difficulty),
      questionCount_(std::max(questionCount, 1)), crossQuestions_(std::max(crossQuestions, 0)),
      includesCoding_(includesCoding), codingLanguage_(std::move(codingLanguage)) {}

QStringList PracticeSetup::topicList() const {
    // A carriage return before a line feed goes with the trimming.
    static const QRegularExpression separators(u"[,;\\n]"_s);
    QStringList items;
    for (const QString& piece : topics_.split(separators)) {
        // Trimming comes before the empty test, so blank pieces go too: "SQL, ;Go" gives "SQL" and
        // "Go". Repeated topics are kept.
        if (QString item = text::trimmed(piece); !item.isEmpty()) {
            items.append(std::move(item));
        }
    }
    return items;
}

const QStringList& PracticeSetup::codingLanguages() {
    // Built on the first call and shared by later ones, so the returned reference stays usable
    // after the call.
    static const QStringList languages{u"Python"_s, u"Java"_s, u"JavaScript"_s, u"TypeScript"_s, u"C++"_s,
                                       u"C#"_s,     u"Go"_s,   u"SQL"_s,        u"Bash"_s};
    return languages;
}

} // namespace velmo::core
