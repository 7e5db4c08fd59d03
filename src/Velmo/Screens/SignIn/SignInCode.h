#pragma once

#include <QString>

namespace velmo::app {

// The characters of a sign-in code as typed: only numbers in the Unicode sense count (digits of
// other scripts as well), and only the first `signInCodeLength` of them.
inline constexpr int signInCodeLength = 6;

QString filteredSignInCode(const QString& typed);
// The number of characters (code points) in `code`.
int signInCodeCharacters(const QString& code);

} // namespace velmo::app
