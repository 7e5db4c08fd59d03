#pragma once

#include <QString>
#include <QStringView>

namespace velmo::core {

// The one way the system counts and cuts text by tokens. A count is an estimate from the UTF-8
// size (3.4 bytes a token), never a tokenizer's count.
class TokenEstimator {
public:
    TokenEstimator() = delete;

    static int estimate(QStringView text);
    // The size of the text in UTF-8 bytes.
    static qsizetype utf8Length(QStringView text);
    // How many UTF-8 bytes a cut to `tokens` keeps.
    static qsizetype bytesForTokens(int tokens);
    // The text cut to about `tokens` tokens, keeping its beginning and ending in " …".
    static QString truncateHead(const QString& text, int tokens);
    // The text cut to about `tokens` tokens, keeping its end and starting with "… ".
    static QString truncateTail(const QString& text, int tokens);
};

} // namespace velmo::core
