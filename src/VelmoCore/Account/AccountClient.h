#pragma once

#include "Account/AccountError.h"
#include "Account/AccountTransport.h"
#include "Account/AuthSession.h"
#include "Models/ServerEndpoints.h"
#include "Net/HttpResponse.h"
#include "Runtime/Expected.h"

#include <QByteArray>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace velmo::core {

class Clock;
class Scheduler;

// Signs the user in to the cloud service with a one-time code sent by e-mail, renews and ends the
// session. Every request is a JSON POST below the project address with the publishable key as
// "apikey"; nothing is retried. A plain value: copies share the transport. Called on the main
// thread; completions run later on the main thread, exactly once, unless the handle is dropped.
class AccountClient {
public:
    static constexpr double requestTimeout = 15.0;

    // Without a transport the client makes its own network manager.
    AccountClient(ServerEndpoints endpoints, Scheduler& scheduler, const Clock& clock,
                  std::shared_ptr<AccountTransport> transport = nullptr);

    const ServerEndpoints& endpoints() const { return endpoints_; }

    [[nodiscard]] RequestHandle sendCode(const QString& email,
                                         std::function<void(Expected<void, AccountError>)> done) const;
    [[nodiscard]] RequestHandle verify(const QString& email, const QString& code,
                                       std::function<void(Expected<AuthSession, AccountError>)> done) const;
    [[nodiscard]] RequestHandle refresh(const AuthSession& session,
                                        std::function<void(Expected<AuthSession, AccountError>)> done) const;
    // Never fails; `done` runs once the service answered or the request failed.
    [[nodiscard]] RequestHandle signOut(const AuthSession& session, std::function<void()> done) const;

    static Expected<AuthSession, AccountError> authSession(const QByteArray& reply, double now);
    static bool looksLikeEmail(const QString& text);
    // `status` is 0 when there was no HTTP reply.
    static AccountError error(int status, const QByteArray& body, bool signedIn);

private:
    using Sent = std::function<void(Expected<QByteArray, AccountError>)>;

    RequestHandle send(const QString& path, const nlohmann::json& body, const std::optional<QString>& token,
                       Sent done) const;
    RequestHandle fail(AccountError error, Sent done) const;
    RequestHandle sessionRequest(const QString& path, const nlohmann::json& body,
                                 std::function<void(Expected<AuthSession, AccountError>)> done) const;

    ServerEndpoints endpoints_;
    Scheduler* scheduler_;
    const Clock* clock_;
    std::shared_ptr<AccountTransport> transport_;
};

} // namespace velmo::core
