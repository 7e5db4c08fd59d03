/*
 * Maps each answer length to an English label and to a token cap that grows with the length.
 */
#include "Models/AnswerLength.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

QString title(AnswerLength length) {
    switch (length) {
    case AnswerLength::brief:
        return u"Brief"_s;
    case AnswerLength::balanced:
        return u"Balanced"_s;
    case AnswerLength::detailed:
        return u"Detailed"_s;
    }
    Q_UNREACHABLE();
}

int maxResponseTokens(AnswerLength length) {
    switch (length) {
    case AnswerLength::brief:
        return 260;
    case AnswerLength::balanced:
        return 520;
    case AnswerLength::detailed:
        return 900;
    }
    // A new length needs a case in both switches, because falling through to here is undefined
    // behaviour.
    Q_UNREACHABLE();
}

} // namespace velmo::core
