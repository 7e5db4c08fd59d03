/*
 * Declares the answer tones with their stored names and display texts.
 */
#pragma once

#include "Models/EnumText.h"

#include <QString>

namespace velmo::core {

// How answers sound.
enum class AnswerTone { formal, casual, simple };

template <> struct EnumTable<AnswerTone> {
    static constexpr bool listsAllCases = true;
    // Decoding compares stored text with these names exactly, so after renaming one, records that
    // hold the old name fail to decode.
    static constexpr EnumName<AnswerTone> cases[] = {
        {AnswerTone::formal, "formal"},
        {AnswerTone::casual, "casual"},
        {AnswerTone::simple, "simple"},
    };
};

QString title(AnswerTone tone);
QString summary(AnswerTone tone);

} // namespace velmo::core
