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
    if (auto text = utf8(bytes)) {
        return std::move(*text);
    }
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")) {
        QStringDecoder decoder(bytes.startsWith("\xff\xfe") ? QStringConverter::Utf16LE
                                                            : QStringConverter::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    return QString::fromLatin1(bytes);
}

} // namespace velmo::app
