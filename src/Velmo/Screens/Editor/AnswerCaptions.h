#pragma once

#include <Models/AnswerFormat.h>
#include <Models/AnswerLength.h>
#include <Models/AnswerTone.h>
#include <QString>

namespace velmo::app {

// The captions under the answer rows of the session's preferences, for the chosen value.
class AnswerCaptions {
public:
    AnswerCaptions() = delete;

    static QString format(core::AnswerFormat format);
    static QString length(core::AnswerLength length);
    static QString tone(core::AnswerTone tone);
};

} // namespace velmo::app
