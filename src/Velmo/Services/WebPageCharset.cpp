/*
 * Finds the name of a page's character set and decodes the whole body with it. The header's name
 * is tried before the page's own, and a name without a decoder falls through to the next choice,
 * ending at UTF-8.
 */
#include "Services/WebPageCharset.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace velmo::app {

namespace {

QByteArray unquoted(QByteArray value) {
    value = value.trimmed();
    // Quotes are removed only as a matching pair; a lone or mismatched quote stays in the value.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.mid(1, value.size() - 2).trimmed();
    }
    return value;
}

} // namespace

QByteArray WebPageCharset::fromContentType(const QByteArray& contentType) {
    for (const QByteArray& parameter : contentType.split(';')) {
        const qsizetype equals = parameter.indexOf('=');
        // The name is compared without case or surrounding spaces, so "text/html; Charset =
        // 'utf-8'" yields utf-8.
        if (equals > 0 && parameter.left(equals).trimmed().toLower() == "charset") {
            return unquoted(parameter.mid(equals + 1));
        }
    }
    return {};
}

QByteArray WebPageCharset::fromMeta(const QByteArray& head) {
    // <meta charset="..."> and <meta http-equiv="Content-Type" content="text/html; charset=...">.
    static const QRegularExpression meta(
        QStringLiteral("<meta\\b[^>]*?\\bcharset\\s*=\\s*[\"']?\\s*([A-Za-z0-9._:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the tag can be searched for before the real
    // encoding is known.
    const QRegularExpressionMatch match = meta.match(QString::fromLatin1(head.left(prescanBytes)));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

QString WebPageCharset::decode(const QByteArray& body, const QByteArray& contentType) {
    for (const QByteArray& charset : {fromContentType(contentType), fromMeta(body)}) {
        if (charset.isEmpty()) {
            continue;
        }
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) {
            return decoder.decode(body);
        }
    }
    return QString::fromUtf8(body);
}

} // namespace velmo::app
