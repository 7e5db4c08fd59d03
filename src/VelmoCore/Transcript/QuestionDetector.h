#pragma once

#include "Transcript/TranscriptTurn.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace velmo::core {

// Decides what the other side of a conversation is asking. The rules are made for spoken English
// with Hindi and Hinglish mixed in: questions without a question mark, spoken lead-ins ("so",
// "okay"), imperative requests ("write", "debug") and Hindi question words in both scripts.
// Every operation is pure and safe from any thread; the tables are built once, on first use.
// Look-ups treat canonically equivalent texts as equal (tables and words are compared in NFC).
class QuestionDetector {
public:
    QuestionDetector() = delete;

    // The word rule: lower-cased, split at everything that is not a letter, mark or number, empty
    // pieces dropped. Words come back in canonical composition (NFC).
    static QStringList words(QStringView text);
    // Pieces ending in ".", "?", "!" or a line feed (terminator kept), each trimmed; blanks dropped.
    static QStringList sentences(QStringView text);
    static bool looksLikeQuestion(QStringView text);
    // The question an answer should address now; nothing when the other side has said nothing.
    static std::optional<QString> latestPrompt(const QList<TranscriptTurn>& turns);
    // The text without small-talk and call-logistics sentences; nothing when nothing is left.
    static std::optional<QString> substance(QStringView text);
    static bool isSmallTalk(QStringView text);
    // Whether the user's remark asks the interviewer something.
    static bool asksForClarification(QStringView text);

    // The fixed tables, lower case, in their order.
    static const QStringList& openers();
    static const QSet<QString>& hinglishCues();
    static const QSet<QString>& smallTalkWords();
    static const QStringList& logisticsCues();

private:
    // Leading lead-in words ("so", "okay,", "um…") removed from a lower-cased sentence.
    static QString stripLeadIn(QStringView sentence);
    // Whether a word of the lower-cased, composed text is a Hindi or Hinglish cue. The word rule's
    // pieces are walked as views: a long remark costs no copy per word.
    static bool containsCueWord(QStringView folded);
    // A sentence lower-cased and composed, end punctuation and lead-ins removed.
    static QString questionForm(QStringView sentence);
};

} // namespace velmo::core
