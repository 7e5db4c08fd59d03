#include "Models/ServerEndpoints.h"

#include "Text/TextRules.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace velmo::core {

ServerEndpoints::ServerEndpoints(QStringView projectAddress, QStringView key)
    : projectURL(trimmed(projectAddress)), publishableKey(text::trimmed(key)) {}

QString ServerEndpoints::relayURL() const {
    return projectURL + u"/functions/v1/ai"_s;
}

bool ServerEndpoints::isConfigured() const {
    const QUrl url(projectURL, QUrl::StrictMode);
    // QUrl folds the scheme to lower case; the scheme as written must be exactly "https".
    return url.isValid() && !url.isRelative() && projectURL.startsWith(u"https:"_s) &&
           !url.host().isEmpty() && !publishableKey.isEmpty();
}

QString ServerEndpoints::trimmed(QStringView address) {
    QString result = text::trimmed(address);
    while (result.endsWith(u'/')) {
        result.chop(1);
    }
    return result;
}

} // namespace velmo::core
