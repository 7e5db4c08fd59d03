/*
 * Gives the short English text shown for each practice state.
 */
#include "Practice/PracticeState.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

QString title(PracticeState state) {
    switch (state) {
    case PracticeState::thinking:
        return u"Interviewer is thinking"_s;
    case PracticeState::speaking:
        return u"Interviewer is speaking"_s;
    case PracticeState::listening:
        return u"Your turn"_s;
    case PracticeState::waitingForScreen:
        return u"Share your screen"_s;
    case PracticeState::coding:
        return u"Solve the problem"_s;
    case PracticeState::finished:
        return u"Practice complete"_s;
    }
    // Each enumerator returns above, and there is no default, so a compiler can warn when a new
    // state lacks a title. Any other value is undefined behaviour here.
    Q_UNREACHABLE();
}

} // namespace velmo::core
