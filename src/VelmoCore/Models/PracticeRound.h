/*
 * Declares the mock-interview rounds, their stored names and a display title.
 */
#pragma once

#include "Models/EnumText.h"

#include <QString>

namespace velmo::core {

// The kind of mock-interview round.
enum class PracticeRound { technical, behavioural, mixed };

template <> struct EnumTable<PracticeRound> {
    // Being true, this satisfies ListedEnum, which allCases(), caseIndex() and caseAt() require of
    // their type.
    static constexpr bool listsAllCases = true;
    static constexpr EnumName<PracticeRound> cases[] = {
        {PracticeRound::technical, "technical"},
        {PracticeRound::behavioural, "behavioural"},
        {PracticeRound::mixed, "mixed"},
    };
};

QString title(PracticeRound round);

} // namespace velmo::core
