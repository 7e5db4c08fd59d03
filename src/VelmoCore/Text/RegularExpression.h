#pragma once

#include "Text/MatchBudget.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <optional>
#include <unicode/utypes.h>
#include <vector>

U_NAMESPACE_BEGIN
class RegexPattern;
class RegexMatcher;
U_NAMESPACE_END

namespace velmo::core::text {

// A compiled ICU regular expression (ICU syntax and semantics: `\s`, `\b`, `.`). Every match runs
// under a time and a backtracking-stack limit, so a hostile input cannot hang or exhaust memory:
// an operation that hits a limit gives nothing, and the caller falls back. The pattern is
// compiled once, and a pattern that does not compile ends the program with ICU's error: patterns
// are written in the code, so that is a fault for the tests to show, never a case to fall back
// from. Matching is safe from several threads at once.
class RegularExpression {
public:
    struct Limits {
        // Steps of ICU's match engine (on the order of milliseconds); 0 means none.
        int timeLimit = 2000;
        // Bytes of backtracking stack; 0 means none.
        int stackLimitBytes = 8 * 1024 * 1024;
    };

    struct Match {
        // Offsets in UTF-16 code units; group 0 is the whole match. An unmatched group has
        // start -1 and empty text.
        std::vector<qsizetype> starts;
        std::vector<qsizetype> ends;
        QStringList groups;

        qsizetype start() const { return starts.front(); }
        qsizetype end() const { return ends.front(); }
    };

    explicit RegularExpression(QStringView pattern, bool caseInsensitive = false);
    RegularExpression(QStringView pattern, bool caseInsensitive, Limits limits);
    ~RegularExpression();
    RegularExpression(RegularExpression&&) noexcept;
    RegularExpression& operator=(RegularExpression&&) noexcept;

    // Whether the pattern matches anywhere in the text.
    std::optional<bool> contains(QStringView text) const;
    // Whether the pattern matches the whole text.
    std::optional<bool> matchesWhole(QStringView text) const;
    // Every match from left to right.
    std::optional<std::vector<Match>> allMatches(QStringView text) const;
    // Replaces every match; the replacement uses ICU's "$1" and "\\" syntax.
    std::optional<QString> replaceAll(QStringView text, QStringView replacement) const;
    // The same, drawing its work from `budget` as well as keeping to the limits.
    std::optional<QString> replaceAll(QStringView text, QStringView replacement, MatchBudget& budget) const;
    // Replaces every match with what `replacement` makes of it.
    std::optional<QString> replaceAll(QStringView text,
                                      const std::function<QString(const Match&)>& replacement) const;

private:
    // Runs `operation` on a fresh matcher over `text` under the limits and the budget, if any;
    // nothing when one was hit.
    template <typename Operation>
    auto run(QStringView text, Operation operation, MatchBudget* budget = nullptr) const
        -> decltype(operation(std::declval<icu::RegexMatcher&>(), std::declval<UErrorCode&>()));

    std::unique_ptr<icu::RegexPattern> pattern_;
    Limits limits_;
};

} // namespace velmo::core::text
