/*
 * Turns bytes of unknown encoding into text by trying the strictest reading first: UTF-8, then
 * UTF-16 with a mark, then Latin-1, which cannot fail. The surrogate repair also serves callers
 * that build UTF-16 themselves.
 */
#include "Services/TextFileDecoder.h"

#include <QStringDecoder>

namespace velmo::app {

std::optional<QString> TextFileDecoder::utf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

QString TextFileDecoder::decode(const QByteArray& bytes) {
    // Trying UTF-8 first cannot hide a UTF-16 mark: the bytes FF and FE never occur in valid
    // UTF-8.
    if (auto text = utf8(bytes)) {
        return std::move(*text);
    }
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")) {
        QStringDecoder decoder(bytes.startsWith("\xff\xfe") ? QStringConverter::Utf16LE
                                                            : QStringConverter::Utf16BE);
        // Qt's UTF-16 decoder passes lone surrogates through.
        return withoutLoneSurrogates(decoder.decode(bytes.mid(2)));
    }
    return QString::fromLatin1(bytes);
}

QString TextFileDecoder::withoutLoneSurrogates(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // Steps over the low half, which the next round would otherwise take for a lone one.
            ++i;
        } else if (text[i].isSurrogate()) {
            text[i] = QChar::ReplacementCharacter;
        }
    }
    return text;
}

} // namespace velmo::app
