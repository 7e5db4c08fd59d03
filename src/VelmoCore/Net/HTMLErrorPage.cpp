/*
 * Recognises an HTML error body and reduces it to one plain line, taking the first title or h1 in
 * page order that still has text once its tags are gone.
 */
#include "Net/HTMLErrorPage.h"

#include "Text/TextRules.h"

#include <QRegularExpression>

namespace velmo::core {

namespace {

QString plainLine(QString html) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Tags go before entities are decoded, so an escaped &lt;b&gt; survives as text instead of
    // being removed as a tag. &amp; is decoded last, so &amp;lt; ends as &lt; and is not decoded
    // twice.
    html.replace(tag, QStringLiteral(" "));
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text::trimmed(html.replace(space, QStringLiteral(" ")));
}

} // namespace

bool HTMLErrorPage::isPage(const QString& body) {
    const QString start = text::trimmed(body).left(64).toLower();
    return start.startsWith(QStringLiteral("<!doctype html")) || start.startsWith(QStringLiteral("<html"));
}

std::optional<QString> HTMLErrorPage::reason(const QString& body) {
    if (!isPage(body))
        return std::nullopt;
    // The closing tag must repeat the opening tag's name, and the lazy match stops at the first
    // one that does.
    static const QRegularExpression named(QStringLiteral("<(title|h1)\\b[^>]*>(.*?)</\\1\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    for (auto matches = named.globalMatch(body); matches.hasNext();) {
        const QString found = plainLine(matches.next().captured(2));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

} // namespace velmo::core
