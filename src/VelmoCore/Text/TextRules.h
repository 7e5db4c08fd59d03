#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace velmo::core::text {

// The Unicode rules every part of the system shares. Text is counted in user-perceived characters
// (extended grapheme clusters); equality and prefixes treat canonically equivalent sequences as
// equal.

// Spaces, tabs, U+000A to U+000D, U+0085, U+2028, U+2029 and every other space separator.
bool isWhitespaceOrNewline(char32_t c);
// Tabs and every space separator (U+00A0 included), but no line break.
bool isHorizontalWhitespace(char32_t c);

// Trims white space and line breaks at both ends: the default trim.
QString trimmed(QStringView text);
// Trims spaces and tabs (every space separator) at both ends, keeping line breaks.
QString trimmedHorizontal(QStringView text);
// Trims every character of `characters` at both ends.
QString trimmedOf(QStringView text, QStringView characters);

// Number of user-perceived characters.
qsizetype graphemeCount(QStringView text);
// The first `count` user-perceived characters (all of them when there are fewer).
QString graphemePrefix(QStringView text, qsizetype count);
// The last `count` user-perceived characters (all of them when there are fewer).
QString graphemeSuffix(QStringView text, qsizetype count);
// The user-perceived characters of the text, in order.
QStringList graphemes(QStringView text);

// Canonical composition (NFC).
QString nfc(QStringView text);
bool canonicallyEqual(QStringView a, QStringView b);
bool hasCanonicalPrefix(QStringView text, QStringView prefix);

// Full Unicode lower case, independent of the locale.
QString lowercased(QStringView text);

// The word rule: lower-case the text, split it at every character that is not a letter, a mark
// or a number, drop empty pieces. "Don't stop" gives "don", "t", "stop".
QStringList words(QStringView text);

// Whether a code point is a letter, a mark or a number.
bool isAlphanumeric(char32_t c);

} // namespace velmo::core::text
