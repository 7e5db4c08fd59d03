/*
 * Decodes stored variants strictly by their type, for Preference::read() and other readers of a
 * store. QVariant's own conversions are more lenient, turning the text "12" into a number for
 * instance, so each function checks the type first and converts only what it accepts. An empty
 * result lets the caller fall back to its default.
 */
#include "Settings/Preference.h"

#include <cmath>
#include <limits>

namespace velmo::core {

namespace {

bool isSignedInteger(int type) {
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Long ||
           type == QMetaType::Short || type == QMetaType::SChar;
}

bool isUnsignedInteger(int type) {
    return type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::ULong ||
           type == QMetaType::UShort || type == QMetaType::UChar;
}

bool isFloatingPoint(int type) {
    return type == QMetaType::Double || type == QMetaType::Float;
}

// Drops the fraction; nothing for NaN, infinities and values outside the 64-bit range.
std::optional<qint64> truncatedToInteger(double value) {
    // 2^63 is exact as a double but 2^63 - 1 is not, so the test below includes the lower bound
    // and excludes the upper. Casting a value beyond them would be undefined behaviour.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    const double whole = std::trunc(value);
    if (whole < -limit || whole >= limit) {
        return std::nullopt;
    }
    return static_cast<qint64>(whole);
}

} // namespace

std::optional<bool> storedBool(const QVariant& value) {
    const int type = value.typeId();
    if (type == QMetaType::Bool) {
        return value.toBool();
    }
    if (isSignedInteger(type) || isUnsignedInteger(type) || isFloatingPoint(type)) {
        const double number = value.toDouble();
        // Other numbers, such as 2 or 0.5, are not taken as Booleans and give nothing.
        if (number == 0 || number == 1) {
            return number == 1;
        }
    }
    return std::nullopt;
}

std::optional<qint64> storedInteger(const QVariant& value) {
    const int type = value.typeId();
    if (type == QMetaType::Bool) {
        return value.toBool() ? 1 : 0;
    }
    if (isSignedInteger(type)) {
        return value.toLongLong();
    }
    if (isUnsignedInteger(type)) {
        const qulonglong number = value.toULongLong();
        // Without this test, 2^63 would turn into a negative number in the cast below.
        if (number > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return static_cast<qint64>(number);
    }
    if (isFloatingPoint(type)) {
        return truncatedToInteger(value.toDouble());
    }
    return std::nullopt;
}

std::optional<double> storedDouble(const QVariant& value) {
    const int type = value.typeId();
    if (type == QMetaType::Bool) {
        return value.toBool() ? 1.0 : 0.0;
    }
    if (isSignedInteger(type)) {
        // Integers beyond 2^53 may be rounded to a neighbouring double.
        return static_cast<double>(value.toLongLong());
    }
    if (isUnsignedInteger(type)) {
        return static_cast<double>(value.toULongLong());
    }
    if (isFloatingPoint(type)) {
        return value.toDouble();
    }
    return std::nullopt;
}

std::optional<QString> storedText(const QVariant& value) {
    // toString() would also turn the number 5 into "5", so the type is tested first.
    if (value.typeId() == QMetaType::QString) {
        return value.toString();
    }
    return std::nullopt;
}

} // namespace velmo::core
