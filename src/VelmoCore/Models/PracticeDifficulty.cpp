/*
 * Derives the label from the stored name: "easy" becomes "Easy".
 */
#include "Models/PracticeDifficulty.h"

namespace velmo::core {

QString title(PracticeDifficulty difficulty) {
    QString text = name(difficulty);
    // Needs a non-empty name, so the value must be a case listed in the table.
    text[0] = text[0].toUpper();
    return text;
}

} // namespace velmo::core
