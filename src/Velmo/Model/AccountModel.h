#pragma once

#include "Model/SignInStep.h"

#include <Account/AccountClient.h>
#include <Account/AuthSession.h>
#include <Account/AuthSessionStore.h>
#include <Models/ServerEndpoints.h>
#include <Net/RequestHandle.h>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmo::app {

// The sign-in with a one-time code sent by e-mail: the signed-in session, the two-step form, and
// a valid access token for every cloud request, renewed shortly before it expires. Main thread
// only; each published field has a getter and a change signal emitted after the value changed,
// and changed() follows every one of them.
class AccountModel final : public QObject {
    Q_OBJECT

public:
    using Step = SignInStep;
    using TokenHandler = std::function<void(std::optional<QString> token)>;

    // A token with less than this many seconds left is renewed before it is handed out.
    static constexpr double refreshMargin = 300;

    // Without a transport the client makes its own network connection. The stored session, once
    // loaded, signs the user in unless a sign-in happened first.
    AccountModel(core::ServerEndpoints endpoints, std::shared_ptr<core::AuthSessionStore> store,
                 core::Scheduler& scheduler, const core::Clock& clock,
                 std::shared_ptr<core::AccountTransport> transport = nullptr, QObject* parent = nullptr);
    ~AccountModel() override;

    const std::optional<core::AuthSession>& auth() const { return auth_; }
    bool isSignedIn() const { return auth_.has_value(); }
    const Step& step() const { return step_; }
    void setStep(Step step);
    bool isWorking() const { return isWorking_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<QString> message);
    const core::ServerEndpoints& endpoints() const { return client_.endpoints(); }

    // Each calls `done`, when given, once the request has finished and the state is updated.
    void sendCode(const QString& email, std::function<void()> done = {});
    // Nothing at all unless a code was sent.
    void verify(const QString& code, std::function<void()> done = {});
    // Ends the session on the service, when there is one, then forgets it.
    void signOut(std::function<void()> done = {});
    // Forgets the session here only.
    void forget();
    // The access token for a cloud request; none when signed out or the session was refused.
    // Callers that ask while a renewal runs share it.
    void freshToken(TokenHandler done);
    // A fixed state for a picture, without any request.
    void preview(Step step, std::optional<QString> error);

signals:
    void authChanged();
    void stepChanged();
    void isWorkingChanged();
    void errorMessageChanged();
    void changed();

private:
    struct Renewal;

    void setAuth(std::optional<core::AuthSession> auth);
    void setWorking(bool working);
    void finishRenewal(const std::optional<core::AuthSession>& result);
    // A sign-in or sign-out ends the renewal in flight: its result would speak for a session that
    // is gone, so its callers get the current token instead.
    void dropRenewal();

    core::AccountClient client_;
    std::shared_ptr<core::AuthSessionStore> store_;
    const core::Clock& clock_;
    std::optional<core::AuthSession> auth_;
    Step step_;
    bool isWorking_ = false;
    std::optional<QString> errorMessage_;
    // Counts sign-ins and sign-outs, so that a stored session loaded late never replaces them.
    quint64 signIns_ = 0;
    core::RequestHandle codeRequest_;
    core::RequestHandle verifyRequest_;
    std::vector<core::RequestHandle> signOuts_;
    std::unique_ptr<Renewal> renewal_;
    core::RequestHandle finishedRequest_;
    std::shared_ptr<AccountModel*> self_;
};

} // namespace velmo::app
