#pragma once

#include "Models/EnumText.h"

#include <QString>

namespace velmo::core {

// How hard the mock interviewer's questions are.
enum class PracticeDifficulty { easy, medium, hard };

template <> struct EnumTable<PracticeDifficulty> {
    static constexpr bool listsAllCases = true;
    static constexpr EnumName<PracticeDifficulty> cases[] = {
        {PracticeDifficulty::easy, "easy"},
        {PracticeDifficulty::medium, "medium"},
        {PracticeDifficulty::hard, "hard"},
    };
};

// The stored name with its first letter in upper case.
QString title(PracticeDifficulty difficulty);

} // namespace velmo::core
