/*
 * Converts values between C++ optionals and SQLite's storage classes. The number accessors accept
 * integers and reals alike, but text is never parsed as a number. A case without a conversion
 * gives an empty optional, or false for a flag, so NULL reads as absent.
 */
#include "Storage/SQLValue.h"

#include <cmath>

namespace velmo::core {

SQLValue SQLValue::optionalDate(std::optional<double> secondsSince1970) {
    return secondsSince1970 ? date(*secondsSince1970) : null();
}

SQLValue SQLValue::optionalText(std::optional<QString> value) {
    return value ? text(std::move(*value)) : null();
}

std::optional<QString> SQLValue::stringValue() const {
    if (kind() != Kind::text)
        return std::nullopt;
    return textPayload();
}

std::optional<std::int64_t> SQLValue::intValue() const {
    switch (kind()) {
    case Kind::integer:
        return integerPayload();
    case Kind::real: {
        // -2^63 and 2^63 are exact doubles; a cast outside [-2^63, 2^63) would be undefined.
        const double truncated = std::trunc(realPayload());
        constexpr double limit = 9223372036854775808.0;
        // Written as a negation so that NaN, which fails both comparisons, is refused too.
        if (!(truncated >= -limit && truncated < limit))
            return std::nullopt;
        return static_cast<std::int64_t>(truncated);
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> SQLValue::doubleValue() const {
    switch (kind()) {
    case Kind::real:
        return realPayload();
    case Kind::integer:
        // Beyond 2^53 in magnitude the result may be rounded.
        return static_cast<double>(integerPayload());
    default:
        return std::nullopt;
    }
}

bool SQLValue::boolValue() const {
    switch (kind()) {
    case Kind::integer:
        return integerPayload() != 0;
    case Kind::real:
        // 0.5 truncates to 0 and is false; -1.5 truncates to -1 and is true.
        return !std::isnan(realPayload()) && std::trunc(realPayload()) != 0.0;
    default:
        return false;
    }
}

std::optional<double> SQLValue::dateValue() const {
    return doubleValue();
}

} // namespace velmo::core
