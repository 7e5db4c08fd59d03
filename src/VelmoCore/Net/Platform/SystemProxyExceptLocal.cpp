/*
 * Picks the proxy for each connection: none for loopback hosts, the system's settings for the
 * rest.
 */
#include "Net/Platform/SystemProxyExceptLocal.h"

#include <QHostAddress>

namespace velmo::core {

QList<QNetworkProxy> SystemProxyExceptLocal::queryProxy(const QNetworkProxyQuery& query) {
    if (isLocalHost(query.peerHostName())) {
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }
    return systemProxyForQuery(query);
}

bool SystemProxyExceptLocal::isLocalHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
        host.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive)) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace velmo::core
