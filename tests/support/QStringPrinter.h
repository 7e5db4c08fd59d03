#pragma once

#include <QString>
#include <ostream>

// Lets GoogleTest show texts in failure messages instead of their bytes. Qt's types live in the
// global namespace, so the printer does too.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
