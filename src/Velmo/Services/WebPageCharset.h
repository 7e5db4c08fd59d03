#pragma once

#include <QByteArray>
#include <QString>

namespace velmo::app {

// Decodes a downloaded page: in the character set its Content-Type header names, else the one
// its first kilobyte declares in a <meta> tag, else UTF-8. A set Qt cannot decode counts as none,
// and UTF-8 never fails: invalid bytes become U+FFFD. Pure; safe from any thread.
class WebPageCharset {
public:
    static constexpr qsizetype prescanBytes = 1024;

    WebPageCharset() = delete;

    static QString decode(const QByteArray& body, const QByteArray& contentType);
    // The charset parameter of a Content-Type value, or of a <meta> tag in `head`; empty if none.
    static QByteArray fromContentType(const QByteArray& contentType);
    static QByteArray fromMeta(const QByteArray& head);
};

} // namespace velmo::app
