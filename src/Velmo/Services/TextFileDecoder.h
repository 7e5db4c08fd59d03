#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace velmo::app {

// Decodes the bytes of text files. Pure; safe from any thread.
class TextFileDecoder {
public:
    TextFileDecoder() = delete;

    // UTF-8 when the bytes are valid UTF-8, else UTF-16 when they begin with its byte-order mark,
    // else Latin-1, which reads any bytes. A leading byte-order mark is dropped, and half a UTF-16
    // surrogate pair becomes the replacement character.
    static QString decode(const QByteArray& bytes);
    // Nothing unless the bytes are valid UTF-8.
    static std::optional<QString> utf8(const QByteArray& bytes);
    // `text` with every surrogate that is not half of a pair replaced by U+FFFD: such a half is no
    // character, and encoders turn it into a question mark or drop it.
    static QString withoutLoneSurrogates(QString text);
};

} // namespace velmo::app
