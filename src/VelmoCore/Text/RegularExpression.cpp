/*
 * Wraps ICU's regex engine so that each operation either finishes within its limits or gives
 * nothing. The public matching methods pass a small callable to run(), which builds a fresh
 * matcher, hooks in the optional budget and checks the final status. The compiled pattern is only
 * read while matching, and all changing state lives in the matcher. The callback form of
 * replaceAll goes through allMatches() and splices the text itself.
 */
#include "Text/RegularExpression.h"

#include "Text/IcuString.h"

#include <QtGlobal>
#include <unicode/regex.h>

namespace velmo::core::text {

namespace {

// The matcher keeps a reference to input and does not copy it, so input must outlive the returned
// matcher.
std::unique_ptr<icu::RegexMatcher> makeMatcher(const icu::RegexPattern& pattern,
                                               const icu::UnicodeString& input,
                                               const RegularExpression::Limits& limits) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
    if (U_FAILURE(status) || !matcher) {
        return nullptr;
    }
    matcher->setTimeLimit(limits.timeLimit, status);
    matcher->setStackLimit(limits.stackLimitBytes, status);
    // One check covers both setters, because ICU functions do nothing when handed a status that
    // already failed.
    return U_SUCCESS(status) ? std::move(matcher) : nullptr;
}

// Must be called right after a successful find(), with the same text the matcher reads, since the
// offsets index into it.
RegularExpression::Match currentMatch(icu::RegexMatcher& matcher, QStringView text, UErrorCode& status) {
    RegularExpression::Match match;
    const int32_t count = matcher.groupCount();
    // groupCount() leaves out group 0, the whole match, so the loop runs to count inclusive.
    for (int32_t group = 0; group <= count; ++group) {
        const int32_t start = matcher.start(group, status);
        const int32_t end = matcher.end(group, status);
        match.starts.push_back(start);
        match.ends.push_back(end);
        // ICU reports -1 for a group that took no part, and slicing there would be out of range.
        // For "(a)|(b)" on "b", group 1 has start -1 and group 2 has start 0.
        match.groups.append(start >= 0 ? text.sliced(start, end - start).toString() : QString());
    }
    return match;
}

// ICU's own replaceAll does not report a limit hit; this loop checks every step.
auto replacing(QStringView replacement) {
    // The lambda holds only a view of the replacement, so that text must live until run() returns.
    return [replacement](icu::RegexMatcher& matcher, UErrorCode& status) {
        const icu::UnicodeString replacementText = icuAlias(replacement);
        icu::UnicodeString result;
        while (matcher.find(status) && U_SUCCESS(status)) {
            matcher.appendReplacement(result, replacementText, status);
        }
        // After a failed find() this still yields a partial result, which run() discards because
        // the status has failed.
        matcher.appendTail(result);
        return std::optional(toQString(result));
    };
}

// ICU calls this once per unit of its time limit; false stops the match.
UBool U_CALLCONV spendFromBudget(const void* context, int32_t) {
    // ICU hands back the pointer it was given, as const.
    return static_cast<MatchBudget*>(const_cast<void*>(context))->spend();
}

} // namespace

RegularExpression::RegularExpression(QStringView pattern, bool caseInsensitive)
    : RegularExpression(pattern, caseInsensitive, Limits{}) {}

RegularExpression::RegularExpression(QStringView pattern, bool caseInsensitive, Limits limits)
    : limits_(limits) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    // A copy and not an alias, so the compiled pattern does not depend on the caller's buffer.
    const icu::UnicodeString source = icuCopy(pattern);
    pattern_.reset(icu::RegexPattern::compile(source, caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0,
                                              parseError, status));
    if (U_FAILURE(status) || !pattern_) {
        qFatal("regular expression does not compile (%s at offset %d): %s", u_errorName(status),
               parseError.offset, qUtf8Printable(pattern.toString()));
    }
}

// Defined here, where icu::RegexPattern is complete, because the header only declares it and
// unique_ptr needs the full type to delete it. A moved-from object holds no pattern and must not
// be used for matching.
RegularExpression::~RegularExpression() = default;
RegularExpression::RegularExpression(RegularExpression&&) noexcept = default;
RegularExpression& RegularExpression::operator=(RegularExpression&&) noexcept = default;

std::optional<bool> RegularExpression::contains(QStringView text) const {
    return run(text, [](icu::RegexMatcher& matcher, UErrorCode& status) {
        return std::optional<bool>(matcher.find(status));
    });
}

std::optional<bool> RegularExpression::matchesWhole(QStringView text) const {
    return run(text, [](icu::RegexMatcher& matcher, UErrorCode& status) {
        return std::optional<bool>(matcher.matches(status));
    });
}

std::optional<std::vector<RegularExpression::Match>> RegularExpression::allMatches(QStringView text) const {
    return run(text, [text](icu::RegexMatcher& matcher, UErrorCode& status) {
        std::vector<Match> matches;
        while (matcher.find(status) && U_SUCCESS(status)) {
            matches.push_back(currentMatch(matcher, text, status));
        }
        return std::optional(std::move(matches));
    });
}

std::optional<QString> RegularExpression::replaceAll(QStringView text, QStringView replacement) const {
    return run(text, replacing(replacement));
}

std::optional<QString> RegularExpression::replaceAll(QStringView text, QStringView replacement,
                                                     MatchBudget& budget) const {
    return run(text, replacing(replacement), &budget);
}

template <typename Operation>
auto RegularExpression::run(QStringView text, Operation operation, MatchBudget* budget) const
    -> decltype(operation(std::declval<icu::RegexMatcher&>(), std::declval<UErrorCode&>())) {
    // A budget used up by earlier operations ends this one before a matcher is built, even if its
    // text is short.
    if (budget && budget->isSpent()) {
        return std::nullopt;
    }
    // Declared before the matcher so that it is destroyed after it. It aliases text, which the
    // caller keeps alive during the call.
    const icu::UnicodeString input = icuAlias(text);
    auto matcher = makeMatcher(*pattern_, input, limits_);
    if (!matcher) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    if (budget) {
        matcher->setMatchCallback(&spendFromBudget, budget, status);
    }
    auto result = operation(*matcher, status);
    // Hitting the time limit, the stack limit or the budget surfaces here as a failed status.
    // Whatever the operation gathered until then is dropped, so a caller never sees a partial
    // result as a full one.
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return result;
}

std::optional<QString>
RegularExpression::replaceAll(QStringView text,
                              const std::function<QString(const Match&)>& replacement) const {
    // All matches are collected before the first call to replacement, so a limit hit means the
    // callback never runs. Its own work is not bounded by the limits.
    auto matches = allMatches(text);
    if (!matches) {
        return std::nullopt;
    }
    QString result;
    result.reserve(text.size());
    qsizetype position = 0;
    // Each round copies the gap before the match, then the replacement. Replacing "\d+" with "#"
    // in "a1b22" finds 1 to 2 and 3 to 5, appends "a", "#", "b", "#" and an empty tail, and gives
    // "a#b#".
    for (const auto& match : *matches) {
        result.append(text.sliced(position, match.start() - position));
        result.append(replacement(match));
        position = match.end();
    }
    result.append(text.sliced(position));
    return result;
}

} // namespace velmo::core::text
