#pragma once

#include "Models/EnumText.h"
#include "Models/JsonDecodeError.h"
#include "Runtime/Expected.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace velmo::core {

// Reads the fields of one JSON object for a record's decoder. The first failure is kept and every
// later read gives an empty value, so a decoder reads all its fields in order and then asks for
// the result once. Keys that are not read are ignored.
class JsonFields {
public:
    // A value that is not an object fails at once.
    explicit JsonFields(const nlohmann::json& object);

    QString string(const char* key);
    bool boolean(const char* key);
    double number(const char* key);
    int integer(const char* key);
    QStringList stringList(const char* key);
    template <NamedEnum E> E enumeration(const char* key);

    // A missing key and a null value both read as absent.
    std::optional<QString> optionalString(const char* key);
    std::optional<double> optionalNumber(const char* key);
    std::optional<QMap<QString, QString>> optionalStringMap(const char* key);

    template <typename T> Expected<T, JsonDecodeError> result(T value) const {
        if (error_) {
            return Unexpected{*error_};
        }
        return value;
    }

private:
    // The value of a key that must be present, or null after noting the failure.
    const nlohmann::json* required(const char* key);
    // The value of a key that may be missing or null, or null when it is absent or after a failure.
    const nlohmann::json* present(const char* key) const;
    void fail(const char* key, const QString& reason);

    const nlohmann::json& object_;
    std::optional<JsonDecodeError> error_;
};

template <NamedEnum E> E JsonFields::enumeration(const char* key) {
    const QString text = string(key);
    if (error_) {
        return E{};
    }
    if (const auto value = fromName<E>(text)) {
        return *value;
    }
    fail(key, QStringLiteral("names no known value: \"%1\"").arg(text));
    return E{};
}

} // namespace velmo::core
