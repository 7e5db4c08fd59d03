/*
 * Turns an automatic-answer status into the fixed English text for its button.
 */
#include "Live/AutoAnswerStatus.h"

namespace velmo::core {

QString label(AutoAnswerStatus status) {
    switch (status) {
    case AutoAnswerStatus::off:
        return QStringLiteral("Auto Answer Off");
    case AutoAnswerStatus::waiting:
        return QStringLiteral("Auto Answer On");
    case AutoAnswerStatus::checking:
        return QStringLiteral("Checking\u2026");
    case AutoAnswerStatus::questionDetected:
        return QStringLiteral("Question detected");
    case AutoAnswerStatus::noQuestion:
        return QStringLiteral("No question");
    case AutoAnswerStatus::generating:
        return QStringLiteral("Generating\u2026");
    }
    // Reached only by a value outside the enumerators, since each case above returns; a status
    // added without a case would get this null string.
    return {};
}

} // namespace velmo::core
