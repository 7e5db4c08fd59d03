/*
 * Turns sign-in calls into HTTP requests, and their replies into a session or an error that can be
 * shown to the user. Input that fails a local check is answered through fail; the rest goes to
 * send, which adds the headers and splits replies by status: a 2xx body goes on to the caller,
 * anything else is classified by error. verify and refresh share sessionRequest, which passes the
 * body and the current time to authSession. The client keeps no session, so the caller must hold
 * on to the one it receives and pass it back to refresh or signOut.
 */
#include "Account/AccountClient.h"

#include "Account/Platform/NetworkAccountTransport.h"
#include "Net/HttpRequest.h"
#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"
#include "Text/TextRules.h"

#include <QUrl>
#include <nlohmann/json.hpp>

namespace velmo::core {

namespace {

// An answer that is known before anything is sent, delivered on the next turn of the loop.
class EarlyAnswer final : public RequestHandle::Operation {
public:
    // The timer is a member, so it lives as long as the operation inside the request handle. A
    // delay of 0 keeps the completion out of the call that started the request.
    EarlyAnswer(Scheduler& scheduler, std::function<void()> action)
        : timer_(scheduler.singleShot(0, std::move(action))) {}

private:
    Timer timer_;
};

// Gives an empty string both for a missing member and for one of another type, so callers need a
// single isEmpty check and get() is not reached with a wrong type.
QString stringMember(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) {
        return {};
    }
    return QString::fromStdString(found->get<std::string>());
}

// Takes the first name that holds a string, in the order given. With {"error_code", "code"}, a
// body of {"code": 400, "error_code": "otp_expired"} gives "otp_expired", and a body with just the
// numeric code gives an empty string.
QString firstStringMember(const nlohmann::json& object, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const auto found = object.find(name);
        if (found != object.end() && found->is_string()) {
            return QString::fromStdString(found->get<std::string>());
        }
    }
    return {};
}

// sendCode and verify both pass the address through here, so the code is checked against the same
// spelling it was requested for, even if the user typed other capitals or stray spaces the second
// time.
QString normalisedEmail(const QString& email) {
    return text::lowercased(text::trimmed(email));
}

} // namespace

// A null transport is replaced here, so the other methods use transport_ without a check. The
// scheduler and clock are kept as plain pointers and must outlive the client and its pending
// requests.
AccountClient::AccountClient(ServerEndpoints endpoints, Scheduler& scheduler, const Clock& clock,
                             std::shared_ptr<AccountTransport> transport)
    : endpoints_(std::move(endpoints)), scheduler_(&scheduler), clock_(&clock),
      transport_(transport ? std::move(transport) : std::make_shared<NetworkAccountTransport>(scheduler)) {}

RequestHandle AccountClient::sendCode(const QString& email,
                                      std::function<void(Expected<void, AccountError>)> done) const {
    const QString address = normalisedEmail(email);
    // Drops the reply body, since success here means just that the request was accepted. The same
    // adapter serves the local failure and the network path.
    const Sent sent = [done = std::move(done)](Expected<QByteArray, AccountError> reply) {
        if (reply) {
            done({});
        } else {
            done(Unexpected{reply.error()});
        }
    };
    // The check runs on the normalised address, so spaces around the typed text do not cause a
    // refusal.
    if (!looksLikeEmail(address)) {
        return fail(AccountError{AccountError::Kind::invalidEmail, {}}, sent);
    }
    return send(QStringLiteral("auth/v1/otp"), {{"email", address.toStdString()}, {"create_user", true}},
                std::nullopt, sent);
}

RequestHandle AccountClient::verify(const QString& email, const QString& code,
                                    std::function<void(Expected<AuthSession, AccountError>)> done) const {
    // Keeps the number characters and drops the rest, so "123 456" and "123-456" are both sent as
    // "123456". Walking code points rather than UTF-16 units makes a digit outside the basic plane
    // count once.
    QString digits;
    qsizetype count = 0;
    for (const char32_t character : QStringView(code).toUcs4()) {
        if (QChar::isNumber(character)) {
            digits += QString::fromUcs4(&character, 1);
            ++count;
        }
    }
    // Fewer than six digits cannot be a full code, so "12-34" (count 4) is reported as wrongCode
    // without a request. Longer codes are passed on for the server to judge.
    if (count < 6) {
        return fail(AccountError{AccountError::Kind::wrongCode, {}},
                    [done = std::move(done)](Expected<QByteArray, AccountError> reply) {
                        done(Unexpected{reply.error()});
                    });
    }
    return sessionRequest(
        QStringLiteral("auth/v1/verify"),
        {{"type", "email"}, {"email", normalisedEmail(email).toStdString()}, {"token", digits.toStdString()}},
        std::move(done));
}

RequestHandle AccountClient::refresh(const AuthSession& session,
                                     std::function<void(Expected<AuthSession, AccountError>)> done) const {
    // No bearer token is sent: the refresh token in the body is the credential, so this works
    // after the access token has expired. It also means a bare 401 is not read as signedOut here;
    // that takes a matching code or "invalid_grant" in the body.
    return sessionRequest(QStringLiteral("auth/v1/token?grant_type=refresh_token"),
                          {{"refresh_token", session.refreshToken.toStdString()}}, std::move(done));
}

RequestHandle AccountClient::signOut(const AuthSession& session, std::function<void()> done) const {
    // The outcome is discarded, so a caller can finish signing out locally even when the server is
    // unreachable.
    return send(QStringLiteral("auth/v1/logout"), nlohmann::json::object(), session.accessToken,
                [done = std::move(done)](const Expected<QByteArray, AccountError>&) { done(); });
}

RequestHandle
AccountClient::sessionRequest(const QString& path, const nlohmann::json& body,
                              std::function<void(Expected<AuthSession, AccountError>)> done) const {
    // The clock is read when the reply arrives, so a relative lifetime counts from then and not
    // from the sending. The lambda captures the clock pointer instead of this, because the client
    // may be a copy that is gone by that time.
    return send(path, body, std::nullopt,
                [done = std::move(done), clock = clock_](Expected<QByteArray, AccountError> reply) {
                    if (!reply) {
                        done(Unexpected{reply.error()});
                    } else {
                        done(authSession(reply.value(), clock->now()));
                    }
                });
}

RequestHandle AccountClient::send(const QString& path, const nlohmann::json& body,
                                  const std::optional<QString>& token, Sent done) const {
    // Both configuration checks come before the transport is touched and answer through fail, so
    // callers get these errors asynchronously like the others.
    if (!endpoints_.isConfigured()) {
        return fail(AccountError{AccountError::Kind::notConfigured, {}}, std::move(done));
    }
    const QUrl url(endpoints_.projectURL + QLatin1Char('/') + path, QUrl::StrictMode);
    if (!url.isValid()) {
        return fail(AccountError{AccountError::Kind::notConfigured, {}}, std::move(done));
    }
    HttpRequest request;
    request.url = url;
    request.method = "POST";
    request.timeout = requestTimeout;
    request.setHeader("Content-Type", "application/json");
    request.setHeader("apikey", endpoints_.publishableKey.toUtf8());
    if (token) {
        request.setHeader("Authorization", "Bearer " + token->toUtf8());
    }
    request.body = QByteArray::fromStdString(body.dump());
    // Remembered as a flag for the reply handler, because a 401 or 403 means an ended session just
    // when a token was sent.
    const bool signedIn = token.has_value();
    return transport_->send(request,
                            [done = std::move(done), signedIn](Expected<HttpResponse, HttpError> reply) {
                                if (!reply) {
                                    // No HTTP reply came at all, so the transfer error's own
                                    // description is passed on instead of going through error.
                                    done(Unexpected{AccountError::network(reply.error().description())});
                                } else if (reply->head.status >= 200 && reply->head.status <= 299) {
                                    done(std::move(reply->body));
                                } else {
                                    done(Unexpected{error(reply->head.status, reply->body, signedIn)});
                                }
                            });
}

RequestHandle AccountClient::fail(AccountError error, Sent done) const {
    return RequestHandle(std::make_unique<EarlyAnswer>(
        *scheduler_, [error = std::move(error), done = std::move(done)] { done(Unexpected{error}); }));
}

// Needs a JSON object with two non-empty tokens; the user's id and email may be missing and are
// then left empty.
Expected<AuthSession, AccountError> AccountClient::authSession(const QByteArray& reply, double now) {
    const auto unreadable =
        AccountError::server(QStringLiteral("The sign-in answer from the server could not be read."));
    // The last argument turns exceptions off: malformed input yields a discarded value, which
    // fails the is_object test below.
    const auto json = nlohmann::json::parse(reply.begin(), reply.end(), nullptr, false);
    if (!json.is_object()) {
        return Unexpected{unreadable};
    }
    const QString accessToken = stringMember(json, "access_token");
    const QString refreshToken = stringMember(json, "refresh_token");
    if (accessToken.isEmpty() || refreshToken.isEmpty()) {
        return Unexpected{unreadable};
    }
    const auto userMember = json.find("user");
    const nlohmann::json user =
        userMember != json.end() && userMember->is_object() ? *userMember : nlohmann::json::object();
    // An absolute "expires_at" wins over the relative "expires_in", and one hour is assumed
    // without either. With now = 1000, an expires_in of 600 gives 1600, and no member at all gives
    // 4600.
    double expiresAt = now + 3600;
    if (const auto at = json.find("expires_at"); at != json.end() && at->is_number()) {
        expiresAt = at->get<double>();
    } else if (const auto in = json.find("expires_in"); in != json.end() && in->is_number()) {
        expiresAt = now + in->get<double>();
    }
    return AuthSession{accessToken, refreshToken, expiresAt, stringMember(user, "id"),
                       stringMember(user, "email")};
}

bool AccountClient::looksLikeEmail(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('@'), Qt::KeepEmptyParts);
    if (parts.size() != 2 || parts[0].isEmpty()) {
        return false;
    }
    const QString& domain = parts[1];
    return domain.contains(QLatin1Char('.')) && !domain.startsWith(QLatin1Char('.')) &&
           !domain.endsWith(QLatin1Char('.')) && !text.contains(QLatin1Char(' '));
}

// The tests run from specific to general and the first match wins, so their order matters. The
// message of the server is shown as it stands just when no known code explains the failure.
AccountError AccountClient::error(int status, const QByteArray& body, bool signedIn) {
    auto json = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    // A body that is not an object, such as an HTML page from a proxy, is treated as an empty one,
    // so the status alone decides.
    if (!json.is_object()) {
        json = nlohmann::json::object();
    }
    const QString code = text::lowercased(firstStringMember(json, {"error_code", "code"}));
    const QString message = firstStringMember(json, {"msg", "message", "error_description"});

    // Comes first so that a 429 is reported as a limit whatever code the body carries.
    if (status == 429 || code.contains(QLatin1String("rate_limit"))) {
        return {AccountError::Kind::tooManyRequests, {}};
    }
    if (code == QLatin1String("otp_expired") ||
        text::lowercased(message).contains(QLatin1String("token has expired"))) {
        return {AccountError::Kind::wrongCode, {}};
    }
    if (code == QLatin1String("email_address_invalid") || code == QLatin1String("validation_failed")) {
        return {AccountError::Kind::invalidEmail, {}};
    }
    if (code == QLatin1String("email_address_not_authorized")) {
        return AccountError::server(
            QStringLiteral("TalkZaffo cannot email this address yet. Try again later."));
    }
    if (code.contains(QLatin1String("refresh_token")) || code == QLatin1String("session_not_found") ||
        code == QLatin1String("session_expired") ||
        stringMember(json, "error") == QLatin1String("invalid_grant") ||
        (signedIn && (status == 401 || status == 403))) {
        return {AccountError::Kind::signedOut, {}};
    }
    // Below 500 the server's message is preferred, so a 422 with "msg" shows that text. From 500
    // up the message is ignored, and a status of 0 also ends in the last sentence.
    if (status >= 1 && status <= 499) {
        if (!message.isEmpty()) {
            return AccountError::server(message);
        }
        return AccountError::server(
            QStringLiteral("The TalkZaffo server refused the request (%1).").arg(status));
    }
    return AccountError::server(
        QStringLiteral("The TalkZaffo server is having trouble (%1). Try again in a moment.").arg(status));
}

} // namespace velmo::core
