/*
 * Runs an e-mail code sign-in and hands out access tokens for the session it yields. The state
 * lives in a few fields, each changed through a setter that emits its signal only on a real
 * change. Sign-in and sign-out both advance one counter, save to the store, update the session and
 * then settle a renewal in flight. Token requests are answered at once, or queued on the single
 * renewal until it finishes or is dropped.
 */
#include "Model/AccountModel.h"

#include <Account/AccountError.h>
#include <Runtime/Clock.h>

namespace velmo::app {

// One refresh in flight: the session it started from, which the result is compared with, and the
// callers to answer, the one that started it first.
struct AccountModel::Renewal {
    core::AuthSession from;
    std::vector<TokenHandler> waiters;
    core::RequestHandle request;
};

AccountModel::AccountModel(core::ServerEndpoints endpoints, std::shared_ptr<core::AuthSessionStore> store,
                           core::Scheduler& scheduler, const core::Clock& clock,
                           std::shared_ptr<core::AccountTransport> transport, QObject* parent)
    : QObject(parent), client_(std::move(endpoints), scheduler, clock, std::move(transport)),
      store_(std::move(store)), clock_(clock), self_(std::make_shared<AccountModel*>(this)) {
    // Connected before the load below, so that a session set by it also reaches changed().
    for (auto signal : {&AccountModel::authChanged, &AccountModel::stepChanged,
                        &AccountModel::isWorkingChanged, &AccountModel::errorMessageChanged})
        connect(this, signal, this, &AccountModel::changed);
    // The weak pointer turns a late answer into a no-op once the destructor has reset self_. The
    // counter, captured as 0 here, no longer matches after a sign-in or sign-out, so the stored
    // session is then ignored.
    store_->load([weak = std::weak_ptr(self_), signIns = signIns_](std::optional<core::AuthSession> stored) {
        if (auto self = weak.lock(); self && (*self)->signIns_ == signIns)
            (*self)->setAuth(std::move(stored));
    });
}

AccountModel::~AccountModel() {
    self_.reset();
}

void AccountModel::setAuth(std::optional<core::AuthSession> auth) {
    if (auth_ == auth)
        return;
    auth_ = std::move(auth);
    emit authChanged();
}

void AccountModel::setStep(Step step) {
    if (step_ == step)
        return;
    step_ = std::move(step);
    emit stepChanged();
}

void AccountModel::setWorking(bool working) {
    if (isWorking_ == working)
        return;
    isWorking_ = working;
    emit isWorkingChanged();
}

void AccountModel::setErrorMessage(std::optional<QString> message) {
    if (errorMessage_ == message)
        return;
    errorMessage_ = std::move(message);
    emit errorMessageChanged();
}

void AccountModel::sendCode(const QString& email, std::function<void()> done) {
    setWorking(true);
    setErrorMessage(std::nullopt);
    codeRequest_ = client_.sendCode(
        email, [this, address = email.trimmed().toLower(), done = std::move(done)](auto sent) {
            if (sent)
                setStep(Step::enterCode(address));
            else
                setErrorMessage(sent.error().description());
            setWorking(false);
            if (done)
                done();
        });
}

void AccountModel::verify(const QString& code, std::function<void()> done) {
    if (step_.kind != Step::Kind::code)
        return;
    setWorking(true);
    setErrorMessage(std::nullopt);
    verifyRequest_ = client_.verify(step_.email, code, [this, done = std::move(done)](auto verified) {
        if (verified) {
            ++signIns_;
            store_->save(verified.value());
            // The new session must be in place before dropRenewal(), which answers the waiting
            // callers from auth_.
            setAuth(verified.value());
            setStep(Step::enterEmail());
            dropRenewal();
        } else {
            setErrorMessage(verified.error().description());
        }
        setWorking(false);
        if (done)
            done();
    });
}

void AccountModel::signOut(std::function<void()> done) {
    if (!auth_) {
        forget();
        if (done)
            done();
        return;
    }
    // The session stays in use until the service answers. The callback receives no result, so the
    // session is forgotten whatever the outcome.
    signOuts_.push_back(client_.signOut(*auth_, [this, done = std::move(done)] {
        forget();
        if (done)
            done();
    }));
}

void AccountModel::forget() {
    ++signIns_;
    store_->save(std::nullopt);
    setAuth(std::nullopt);
    setStep(Step::enterEmail());
    dropRenewal();
}

void AccountModel::dropRenewal() {
    // Emptying renewal_ first lets a waiter that calls freshToken() again start a new renewal
    // instead of joining this one.
    const auto renewal = std::move(renewal_);
    if (!renewal)
        return;
    renewal->request.cancel();
    const auto current = auth_ ? std::optional(auth_->accessToken) : std::nullopt;
    for (const auto& waiter : renewal->waiters)
        waiter(current);
}

void AccountModel::freshToken(TokenHandler done) {
    if (!auth_) {
        done(std::nullopt);
        return;
    }
    // With the margin of 300 seconds, a token with 400 seconds left is handed out as it is, while
    // one with 200 left is renewed first.
    if (!auth_->expires(refreshMargin, clock_.now())) {
        done(auth_->accessToken);
        return;
    }
    if (renewal_) {
        renewal_->waiters.push_back(std::move(done));
        return;
    }
    auto renewal = std::make_unique<Renewal>();
    renewal->from = *auth_;
    renewal->waiters.push_back(std::move(done));
    auto& started = *renewal;
    renewal_ = std::move(renewal);
    // Three outcomes: a new session, none when the service reports the session as signed out, or
    // the old session after any other error, so that a passing failure does not sign the user out.
    started.request = client_.refresh(started.from, [this, from = started.from](auto renewed) {
        if (renewed)
            finishRenewal(renewed.value());
        else if (renewed.error().kind == core::AccountError::Kind::signedOut)
            finishRenewal(std::nullopt);
        else
            finishRenewal(from);
    });
}

void AccountModel::finishRenewal(const std::optional<core::AuthSession>& result) {
    // Taken out before forget() below, whose dropRenewal() then finds nothing and cannot answer
    // the same waiters a second time.
    const auto renewal = std::move(renewal_);
    // This runs inside the request's own completion: its handle is let go on the next renewal.
    finishedRequest_ = std::move(renewal->request);
    std::optional<QString> token;
    if (!result) {
        forget();
        // Set after forget(), which leaves the message alone, so the form shows why the session
        // ended.
        setErrorMessage(core::AccountError{core::AccountError::Kind::signedOut, {}}.description());
    } else {
        // Equal sessions mean the refresh failed without a refusal: nothing is saved, and the
        // waiters get the old token, however little time it has left.
        if (*result != renewal->from) {
            store_->save(*result);
            setAuth(*result);
        }
        token = result->accessToken;
    }
    // Waiters run last, when the session and the store are already up to date.
    for (const auto& waiter : renewal->waiters)
        waiter(token);
}

void AccountModel::preview(Step step, std::optional<QString> error) {
    setStep(std::move(step));
    setErrorMessage(std::move(error));
}

} // namespace velmo::app
