/*
 * Replaces the network behind sign-in: send stores each request with its callback, and the test
 * answers later through reply or failOffline. An exchange is shared between the public list and
 * the operation inside the returned handle, so the test can still inspect it after the caller
 * drops the handle. Dropping it marks the exchange cancelled, and answering a cancelled one fails
 * the test.
 */
#pragma once

#include <Account/AccountTransport.h>
#include <Net/HttpRequest.h>
#include <Net/HttpResponse.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace velmo::test {

// A sign-in service the test answers by hand: every request waits until the test replies to it.
class FakeAccountTransport final : public core::AccountTransport {
public:
    using Done = std::function<void(core::Expected<core::HttpResponse, core::HttpError>)>;

    struct Exchange {
        core::HttpRequest request;
        Done done;
        bool cancelled = false;
    };

    core::RequestHandle send(const core::HttpRequest& request, Done done) override {
        auto exchange = std::make_shared<Exchange>(Exchange{request, std::move(done)});
        exchanges.push_back(exchange);
        return core::RequestHandle(std::make_unique<Operation>(exchange));
    }

    // The requests to a path ("auth/v1/token" and so on) so far.
    std::vector<std::shared_ptr<Exchange>> to(const QString& path) const {
        std::vector<std::shared_ptr<Exchange>> found;
        for (const auto& exchange : exchanges)
            if (exchange->request.url.path().endsWith(path))
                found.push_back(exchange);
        return found;
    }

    static void reply(const std::shared_ptr<Exchange>& exchange, int status, const QByteArray& body) {
        ASSERT_FALSE(exchange->cancelled);
        // Moved out before the call, so an exchange is answered once and no longer holds its
        // callback while that runs.
        auto done = std::move(exchange->done);
        done(core::HttpResponse{{status, {}}, body});
    }

    static void failOffline(const std::shared_ptr<Exchange>& exchange) {
        ASSERT_FALSE(exchange->cancelled);
        auto done = std::move(exchange->done);
        done(core::Unexpected{core::HttpError{core::HttpErrorKind::other, QStringLiteral("offline")}});
    }

    static QByteArray sessionReply(const QString& access, const QString& userID, int expiresIn = 3600) {
        // The access token "fresh" gives the refresh token "r-fresh". The two-string arg call
        // fills %1 and %2 in one pass, leaving %3 for the number.
        return QStringLiteral(R"({"access_token":"%1","refresh_token":"r-%1","expires_in":%3,)"
                              R"("user":{"id":"%2","email":"me@example.com"}})")
            .arg(access, userID)
            .arg(expiresIn)
            .toUtf8();
    }

    std::vector<std::shared_ptr<Exchange>> exchanges;

private:
    struct Operation final : core::RequestHandle::Operation {
        explicit Operation(std::shared_ptr<Exchange> exchange) : exchange(std::move(exchange)) {}
        // Also runs when a handle is dropped after its reply, so cancelled alone does not mean the
        // request went unanswered.
        ~Operation() override { exchange->cancelled = true; }
        std::shared_ptr<Exchange> exchange;
    };
};

} // namespace velmo::test
