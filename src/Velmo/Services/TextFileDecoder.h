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
    // else Latin-1, which reads any bytes. A leading byte-order mark is dropped.
    static QString decode(const QByteArray& bytes);
    // Nothing unless the bytes are valid UTF-8.
    static std::optional<QString> utf8(const QByteArray& bytes);
};

} // namespace velmo::app
