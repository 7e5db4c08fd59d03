#pragma once

#include <QString>

namespace velmo::app {

// Where the sign-in form stands: the address is to be entered, or a code was sent to `email`
// (trimmed and in lower case).
struct SignInStep {
    enum class Kind { email, code };

    Kind kind = Kind::email;
    QString email;

    static SignInStep enterEmail() { return {}; }
    static SignInStep enterCode(QString email) { return {Kind::code, std::move(email)}; }

    bool operator==(const SignInStep&) const = default;
};

} // namespace velmo::app
