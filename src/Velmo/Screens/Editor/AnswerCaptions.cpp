/*
 * Turns an answer setting into its caption, taking format and tone from the core summaries and
 * wording the length here.
 */
#include "Screens/Editor/AnswerCaptions.h"

namespace velmo::app {

QString AnswerCaptions::format(core::AnswerFormat format) {
    return core::summary(format);
}

QString AnswerCaptions::length(core::AnswerLength length) {
    switch (length) {
    case core::AnswerLength::brief:
        return QStringLiteral("About 60 words");
    case core::AnswerLength::balanced:
        return QStringLiteral("About 120 words");
    // Leaves the switch for the last return, which also covers a value outside the enumeration.
    case core::AnswerLength::detailed:
        break;
    }
    return QStringLiteral("Up to about 250 words");
}

QString AnswerCaptions::tone(core::AnswerTone tone) {
    return core::summary(tone);
}

} // namespace velmo::app
