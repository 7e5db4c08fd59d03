/*
 * Splits the model's raw reply into a choice, a problem and a spoken line. `parse` takes the
 * markers off in turn: the choice from the front, the problem from its label to the end, then the
 * SAY label. What remains goes through InterviewerPrompt::spokenText last, because that flattens
 * the lines the label patterns need.
 */
#include "Practice/InterviewerReply.h"

#include "Practice/InterviewerPrompt.h"
#include "Text/RegularExpression.h"
#include "Text/TextRules.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

namespace {

const text::RegularExpression& choiceMarker() {
    // Accepts "[NEXT]" or "NEXT:", but not the bare word, so a line opening with "NEXT we" stays
    // whole. Group 1 holds the bracketed word, group 2 the one before a colon.
    static const text::RegularExpression pattern(
        u"^[\\s*_]*(?:\\[\\s*(FOLLOW[\\s_-]?UP|NEXT)\\s*\\]|(FOLLOW[\\s_-]?UP|NEXT)\\s*:)[\\s*_]*[:\\-–—]?\\s*"_s,
        true);
    return pattern;
}

// Only horizontal space before a label: a leading `\s*` would run over every blank line that
// follows each line start, quadratic in a run of blank lines.
const text::RegularExpression& problemLabel() {
    static const text::RegularExpression pattern(u"(?im)^\\h*\\**PROBLEM\\**\\s*:\\s*"_s);
    return pattern;
}

const text::RegularExpression& sayLabel() {
    static const text::RegularExpression pattern(u"(?im)^\\h*\\**SAY\\**\\s*:\\s*"_s);
    return pattern;
}

} // namespace

InterviewerReply InterviewerReply::parse(const QString& reply, bool expectsProblem) {
    InterviewerReply result;
    QString text = text::trimmed(reply);

    if (auto matches = choiceMarker().allMatches(text); matches && !matches->empty()) {
        const auto& match = matches->front();
        const QString word = (match.starts[1] >= 0 ? match.groups[1] : match.groups[2]).toUpper();
        result.choseFollowUp = word.startsWith(u"FOLLOW"_s);
        text.remove(0, match.end());
    }

    if (auto matches = problemLabel().allMatches(text); matches && !matches->empty()) {
        const auto& match = matches->front();
        // Copied before the cut below, which discards this part of the text.
        result.problem = text::trimmed(QStringView(text).mid(match.end()));
        text.truncate(match.start());
    } else if (expectsProblem) {
        // Without a label the whole reply becomes the problem, and a stock line is spoken in its
        // place.
        result.problem = text;
        text =
            u"I've put a problem on your screen. Take a moment to read it, and talk me through your approach "
            u"before you start coding."_s;
    }

    text = sayLabel().replaceAll(text, u""_s).value_or(text);
    result.spoken = InterviewerPrompt::spokenText(text);
    if (result.problem && result.problem->isEmpty()) {
        result.problem.reset();
    }
    return result;
}

} // namespace velmo::core
