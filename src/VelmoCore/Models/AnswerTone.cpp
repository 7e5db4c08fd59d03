/*
 * Supplies a fixed English title and a one-sentence description for each answer tone.
 */
#include "Models/AnswerTone.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

QString title(AnswerTone tone) {
    switch (tone) {
    case AnswerTone::formal:
        return u"Formal"_s;
    case AnswerTone::casual:
        return u"Casual"_s;
    case AnswerTone::simple:
        return u"Simple"_s;
    }
    // No default label hides a forgotten enumerator from compiler warnings; a value without a case
    // would reach this line, which is undefined behaviour.
    Q_UNREACHABLE();
}

QString summary(AnswerTone tone) {
    switch (tone) {
    case AnswerTone::formal:
        return u"Polished and professional."_s;
    case AnswerTone::casual:
        return u"Relaxed and conversational."_s;
    case AnswerTone::simple:
        return u"Plain words, short sentences."_s;
    }
    Q_UNREACHABLE();
}

} // namespace velmo::core
