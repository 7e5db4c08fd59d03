#pragma once

#include "Models/EnumText.h"

#include <QString>

namespace velmo::core {

// How long answers are.
enum class AnswerLength { brief, balanced, detailed };

template <> struct EnumTable<AnswerLength> {
    static constexpr bool listsAllCases = true;
    static constexpr EnumName<AnswerLength> cases[] = {
        {AnswerLength::brief, "brief"},
        {AnswerLength::balanced, "balanced"},
        {AnswerLength::detailed, "detailed"},
    };
};

QString title(AnswerLength length);
// The most tokens an answer request of this length asks the engine for.
int maxResponseTokens(AnswerLength length);

} // namespace velmo::core
