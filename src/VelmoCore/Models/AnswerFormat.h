/*
 * Declares the answer formats, the names they are stored by and two display texts for each.
 */
#pragma once

#include "Models/EnumText.h"

#include <QString>

namespace velmo::core {

// How answers are laid out.
enum class AnswerFormat { bullets, scriptAndBullets, script };

template <> struct EnumTable<AnswerFormat> {
    static constexpr bool listsAllCases = true;
    // allCases() copies this order, so moving a row changes the positions caseIndex() and caseAt()
    // work with; now bullets is 0 and script is 2.
    static constexpr EnumName<AnswerFormat> cases[] = {
        {AnswerFormat::bullets, "bullets"},
        {AnswerFormat::scriptAndBullets, "scriptAndBullets"},
        {AnswerFormat::script, "script"},
    };
};

QString title(AnswerFormat format);
QString summary(AnswerFormat format);

} // namespace velmo::core
