/*
 * Reduces typed text to the numeric characters of a code and counts characters, working on code
 * points so that a digit stored as two UTF-16 units counts once.
 */
#include "Screens/SignIn/SignInCode.h"

#include <QChar>
#include <QList>

namespace velmo::app {

QString filteredSignInCode(const QString& typed) {
    QString kept;
    int count = 0;
    for (const uint point : typed.toUcs4()) {
        if (count == signInCodeLength)
            break;
        if (QChar::isNumber(point)) {
            kept.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&point), 1));
            ++count;
        }
    }
    return kept;
}

int signInCodeCharacters(const QString& code) {
    return static_cast<int>(code.toUcs4().size());
}

} // namespace velmo::app
