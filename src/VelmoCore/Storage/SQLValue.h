#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

namespace velmo::core {

// A parameter or column value of a SQLite statement, one case per storage class.
// Dates are REAL seconds since 1970; flags are INTEGER 1/0.
class SQLValue {
public:
    enum class Kind { integer, real, text, blob, null };

    static SQLValue integer(std::int64_t value) { return SQLValue(std::in_place_index<0>, value); }
    static SQLValue real(double value) { return SQLValue(std::in_place_index<1>, value); }
    static SQLValue text(QString value) { return SQLValue(std::in_place_index<2>, std::move(value)); }
    static SQLValue blob(QByteArray value) { return SQLValue(std::in_place_index<3>, std::move(value)); }
    static SQLValue null() { return SQLValue(std::in_place_index<4>); }

    static SQLValue boolean(bool value) { return integer(value ? 1 : 0); }
    static SQLValue date(double secondsSince1970) { return real(secondsSince1970); }
    static SQLValue optionalDate(std::optional<double> secondsSince1970);
    static SQLValue optionalText(std::optional<QString> value);

    Kind kind() const { return static_cast<Kind>(storage_.index()); }

    std::optional<QString> stringValue() const;
    // Reals are truncated toward zero; a real that is not finite or lies outside the 64-bit
    // range has no integer value.
    std::optional<std::int64_t> intValue() const;
    std::optional<double> doubleValue() const;
    // A real counts as true when its truncation is not 0 (NaN is false).
    bool boolValue() const;
    std::optional<double> dateValue() const;
    bool isNull() const { return kind() == Kind::null; }

    // The payloads, for the case they belong to.
    std::int64_t integerPayload() const { return std::get<0>(storage_); }
    double realPayload() const { return std::get<1>(storage_); }
    const QString& textPayload() const { return std::get<2>(storage_); }
    const QByteArray& blobPayload() const { return std::get<3>(storage_); }

    bool operator==(const SQLValue&) const = default;

private:
    using Storage = std::variant<std::int64_t, double, QString, QByteArray, std::monostate>;
    template <std::size_t Index, typename... Payload>
    explicit SQLValue(std::in_place_index_t<Index> index, Payload&&... payload)
        : storage_(index, std::forward<Payload>(payload)...) {}

    Storage storage_;
};

} // namespace velmo::core
