/*
 * Checks that a proxy factory sends loopback addresses directly and other hosts through the proxy
 * named in the environment.
 */
#include "Net/Platform/SystemProxyExceptLocal.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace velmo::core {
namespace {

TEST(SystemProxyExceptLocal, LoopbackGoesDirectOtherHostsUseTheSystemProxy) {
    ::setenv("http_proxy", "http://proxy.invalid:3128", 1);
    ::unsetenv("no_proxy");
    // The variables above must be set before the factory is asked, since the expected proxy comes
    // from them.
    SystemProxyExceptLocal factory;
    // Covers the name, IPv6 and a second 127.x address, not just 127.0.0.1.
    for (const char* address :
         {"http://127.0.0.1:8080/", "http://localhost/", "http://[::1]:11434/v1", "http://127.0.0.2/"}) {
        const auto proxies = factory.queryProxy(QNetworkProxyQuery(QUrl(QString::fromLatin1(address))));
        ASSERT_EQ(proxies.size(), 1) << address;
        EXPECT_EQ(proxies.front().type(), QNetworkProxy::NoProxy) << address;
    }
    const auto remote = factory.queryProxy(QNetworkProxyQuery(QUrl(QStringLiteral("http://example.com/"))));
    ASSERT_FALSE(remote.isEmpty());
    EXPECT_EQ(remote.front().type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(remote.front().hostName(), QStringLiteral("proxy.invalid"));
    ::unsetenv("http_proxy");
}

} // namespace
} // namespace velmo::core
