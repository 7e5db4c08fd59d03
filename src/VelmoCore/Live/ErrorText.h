#pragma once

#include <QString>
#include <concepts>
#include <exception>
#include <type_traits>

namespace velmo::core {

// An error the user can be told about: it describes itself, is a text, or is a standard exception.
template <typename Error>
concept DescribableError = requires(const Error& error) {
    { error.description() } -> std::convertible_to<QString>;
}
|| std::is_convertible_v<const Error&, QString> || std::is_base_of_v<std::exception, Error>;

// The user's text of an error during a live session.
template <DescribableError Error> QString errorText(const Error& error) {
    if constexpr (requires { error.description(); }) {
        return error.description();
    } else if constexpr (std::is_convertible_v<const Error&, QString>) {
        return QString(error);
    } else {
        return QString::fromUtf8(error.what());
    }
}

} // namespace velmo::core
