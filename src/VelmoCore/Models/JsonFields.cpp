/*
 * Reads typed fields from one JSON object, with all reads sharing a single error slot. A required
 * read finds its value through required() and an optional one through present(); the read then
 * checks the type before it converts, because the JSON library throws on a mismatched type.
 * Problems go to fail(), and once the slot is filled both lookups return null, so the remaining
 * reads fall through to their empty values.
 */
#include "Models/JsonFields.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace velmo::core {

namespace {

// The value must already be known to be a string, since get_ref() throws otherwise. The bytes are
// read as UTF-8.
QString toQString(const nlohmann::json& value) {
    return QString::fromStdString(value.get_ref<const std::string&>());
}

// Expects an integer value. Unsigned values are compared as unsigned, because a signed read could
// wrap: 18446744073709551615 would turn into -1 and seem to fit.
bool fitsInInt(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    }
    const auto number = value.get<std::int64_t>();
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
}

// Whether every element of an array, or every value of an object, is a string.
bool allStrings(const nlohmann::json& container) {
    // True for an empty container, so [] and {} are accepted and give an empty list or map.
    return std::all_of(container.begin(), container.end(),
                       [](const nlohmann::json& element) { return element.is_string(); });
}

} // namespace

// Only a reference is kept, so the JSON value must outlive this reader.
JsonFields::JsonFields(const nlohmann::json& object) : object_(object) {
    if (!object_.is_object()) {
        error_ = JsonDecodeError{QString(), u"is not an object"_s};
    }
}

QString JsonFields::string(const char* key) {
    const auto* value = required(key);
    if (!value) {
        return {};
    }
    if (!value->is_string()) {
        fail(key, u"is not a string"_s);
        return {};
    }
    return toQString(*value);
}

bool JsonFields::boolean(const char* key) {
    const auto* value = required(key);
    if (!value) {
        return false;
    }
    if (!value->is_boolean()) {
        fail(key, u"is not a boolean"_s);
        return false;
    }
    return value->get<bool>();
}

double JsonFields::number(const char* key) {
    const auto* value = required(key);
    if (!value) {
        return 0;
    }
    // Integers pass too: 5 reads as 5.0.
    if (!value->is_number()) {
        fail(key, u"is not a number"_s);
        return 0;
    }
    return value->get<double>();
}

int JsonFields::integer(const char* key) {
    const auto* value = required(key);
    if (!value) {
        return 0;
    }
    // True for signed and unsigned integers but not for floating-point values, so 3.0 is refused
    // although it is whole.
    if (!value->is_number_integer()) {
        fail(key, u"is not an integer"_s);
        return 0;
    }
    // Checked before the conversion, which would otherwise silently narrow: 2147483648 is one
    // above the largest 32-bit int.
    if (!fitsInInt(*value)) {
        fail(key, u"is out of range"_s);
        return 0;
    }
    return value->get<int>();
}

QStringList JsonFields::stringList(const char* key) {
    const auto* value = required(key);
    if (!value) {
        return {};
    }
    if (!value->is_array() || !allStrings(*value)) {
        fail(key, u"is not an array of strings"_s);
        return {};
    }
    QStringList list;
    for (const auto& element : *value) {
        list.append(toQString(element));
    }
    return list;
}

std::optional<QString> JsonFields::optionalString(const char* key) {
    const auto* value = present(key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        fail(key, u"is not a string"_s);
        return std::nullopt;
    }
    return toQString(*value);
}

std::optional<double> JsonFields::optionalNumber(const char* key) {
    const auto* value = present(key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_number()) {
        fail(key, u"is not a number"_s);
        return std::nullopt;
    }
    return value->get<double>();
}

std::optional<QMap<QString, QString>> JsonFields::optionalStringMap(const char* key) {
    const auto* value = present(key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_object() || !allStrings(*value)) {
        fail(key, u"is not an object of strings"_s);
        return std::nullopt;
    }
    QMap<QString, QString> map;
    for (const auto& [name, element] : value->items()) {
        map.insert(QString::fromStdString(name), toQString(element));
    }
    return map;
}

// A null value counts as found here, so the caller's type check reports it, for example as "is not
// a string" and not as "is missing".
const nlohmann::json* JsonFields::required(const char* key) {
    if (error_) {
        return nullptr;
    }
    const auto found = object_.find(key);
    if (found == object_.end()) {
        fail(key, u"is missing"_s);
        return nullptr;
    }
    return &*found;
}

const nlohmann::json* JsonFields::present(const char* key) const {
    if (error_) {
        return nullptr;
    }
    const auto found = object_.find(key);
    if (found == object_.end() || found->is_null()) {
        return nullptr;
    }
    // Points into the JSON object itself, so it is valid only while that object is unchanged.
    return &*found;
}

void JsonFields::fail(const char* key, const QString& reason) {
    // Keeps the earliest failure, which makes the reported key depend on the order in which the
    // decoder reads.
    if (!error_) {
        error_ = JsonDecodeError{QString::fromLatin1(key), reason};
    }
}

} // namespace velmo::core
