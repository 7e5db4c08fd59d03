#include "AI/TokenEstimator.h"

#include "Text/TextRules.h"

#include <QByteArray>
#include <cmath>

namespace velmo::core {

namespace {

constexpr double bytesPerToken = 3.4;

int byteBudget(int tokens) {
    return static_cast<int>(tokens * bytesPerToken);
}

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

bool fits(const QString& text, int tokens) {
    return text.isEmpty() || TokenEstimator::estimate(text) <= tokens;
}

} // namespace

int TokenEstimator::estimate(QStringView text) {
    if (text.isEmpty()) {
        return 0;
    }
    const auto bytes = text.toUtf8().size();
    return static_cast<int>(std::ceil(static_cast<double>(bytes) / bytesPerToken));
}

QString TokenEstimator::truncateHead(const QString& text, int tokens) {
    if (tokens < 1) {
        return QString();
    }
    if (fits(text, tokens)) {
        return text;
    }
    // A character cut in half decodes to the replacement character.
    QString piece = QString::fromUtf8(text.toUtf8().first(byteBudget(tokens)));
    for (qsizetype i = piece.size() - 1; i >= 0; --i) {
        if (piece[i] == u' ' || isLineBreak(piece[i])) {
            piece.truncate(i);
            break;
        }
    }
    return text::trimmed(piece) + QStringLiteral(" …");
}

QString TokenEstimator::truncateTail(const QString& text, int tokens) {
    if (tokens < 1) {
        return QString();
    }
    if (fits(text, tokens)) {
        return text;
    }
    QString piece = QString::fromUtf8(text.toUtf8().last(byteBudget(tokens)));
    // Drop the partial first line, or failing that the partial first word.
    qsizetype cut = -1;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        if (isLineBreak(piece[i])) {
            cut = i;
            break;
        }
    }
    if (cut < 0) {
        cut = piece.indexOf(u' ');
    }
    if (cut >= 0) {
        piece.remove(0, cut + 1);
    }
    return QStringLiteral("… ") + text::trimmed(piece);
}

} // namespace velmo::core
