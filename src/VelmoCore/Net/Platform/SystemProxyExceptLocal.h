#pragma once

#include <QNetworkProxyFactory>

namespace velmo::core {

// The system's proxy settings (the proxy variables of the environment), except that loopback
// hosts are always reached directly: a model server on this computer must not go through a proxy.
class SystemProxyExceptLocal final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override;

    static bool isLocalHost(const QString& host);
};

} // namespace velmo::core
