/*
 * Checks text rules against each other instead of against fixed answers: splitting and joining,
 * cutting at a grapheme, and applying trimming or composition twice. The detector's functions, and
 * a few text rules, are only run, so that a crash or a sanitizer report is what would show there.
 * Last, the same text is cut into lines that become a conversation for latestPrompt.
 */
#include "Text/TextRules.h"
#include "Transcript/QuestionDetector.h"

#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace velmo::core;

namespace {

void expect(bool holds, const char* rule) {
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", rule);
        std::abort();
    }
}

} // namespace

// Transcript text: the shared text rules and the question detector over it. Lines alternate
// between the two sides of the conversation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const qsizetype count = text::graphemeCount(text);
    const QStringList graphemes = text::graphemes(text);
    expect(graphemes.size() == count, "there are as many graphemes as their count");
    expect(graphemes.join(QString()) == text, "the graphemes make up the text");
    expect(text::graphemePrefix(text, count) == text, "the prefix of every grapheme is the text");
    // Five graphemes give a half of 2, so a prefix of 2 and a suffix of 3 must join into the text;
    // an odd count loses nothing to the rounding.
    const qsizetype half = count / 2;
    expect(text::graphemePrefix(text, half) + text::graphemeSuffix(text, count - half) == text,
           "a prefix and the rest make up the text");
    const QString trimmed = text::trimmed(text);
    expect(text::trimmed(trimmed) == trimmed, "trimming twice changes nothing");
    const QString composed = text::nfc(text);
    expect(text::nfc(composed) == composed, "composing twice changes nothing");
    expect(text::canonicallyEqual(text, composed), "a text equals its composition");
    expect(text::hasCanonicalPrefix(text, QString()), "every text begins with nothing");
    text::trimmedHorizontal(text);
    text::lowercased(text);
    text::words(text);

    QuestionDetector::words(text);
    QuestionDetector::sentences(text);
    QuestionDetector::looksLikeQuestion(text);
    QuestionDetector::substance(text);
    QuestionDetector::isSmallTalk(text);
    QuestionDetector::asksForClarification(text);
    QList<TranscriptTurn> turns;
    double at = 0;
    // Splitting keeps empty lines, and even an empty text gives one, so there is at least one
    // turn.
    for (const QString& line : text.split(u'\n')) {
        // The size before appending is the index of the new turn: 0, 2 and 4 are `them`, 1 and 3
        // are `me`.
        const Speaker speaker = turns.size() % 2 == 0 ? Speaker::them : Speaker::me;
        turns.append(TranscriptTurn{QString::number(turns.size()), speaker, line, at, at + 1, false});
        at += 1;
    }
    QuestionDetector::latestPrompt(turns);
    return 0;
}
