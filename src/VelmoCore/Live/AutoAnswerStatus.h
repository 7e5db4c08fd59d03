#pragma once

#include "Models/EnumText.h"

#include <QString>

namespace velmo::core {

// The automatic-answer indicator of a live session.
enum class AutoAnswerStatus { off, waiting, checking, questionDetected, noQuestion, generating };

template <> struct EnumTable<AutoAnswerStatus> {
    static constexpr bool listsAllCases = true;
    static constexpr EnumName<AutoAnswerStatus> cases[] = {
        {AutoAnswerStatus::off, "off"},
        {AutoAnswerStatus::waiting, "waiting"},
        {AutoAnswerStatus::checking, "checking"},
        {AutoAnswerStatus::questionDetected, "questionDetected"},
        {AutoAnswerStatus::noQuestion, "noQuestion"},
        {AutoAnswerStatus::generating, "generating"},
    };
};

// The text on the overlay's automatic-answer button.
QString label(AutoAnswerStatus status);

} // namespace velmo::core
