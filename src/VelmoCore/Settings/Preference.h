#pragma once

#include "Models/EnumText.h"
#include "Settings/KeyValueStore.h"

#include <QString>
#include <QVariant>
#include <concepts>
#include <optional>
#include <type_traits>

namespace velmo::core {

// Reading what a store hands back as one kind of value; nothing when it is not of that kind.
// A Boolean also from a number equal to 0 or 1, as the user defaults hand Booleans back.
std::optional<bool> storedBool(const QVariant& value);
// From any number, a Boolean counting as 0 or 1 and a fraction dropped toward zero; nothing for
// values outside the 64-bit range, NaN and infinities.
std::optional<qint64> storedInteger(const QVariant& value);
// From any number, a Boolean counting as 0 or 1.
std::optional<double> storedDouble(const QVariant& value);
// Only from a text, an empty one included.
std::optional<QString> storedText(const QVariant& value);

template <typename T>
concept PreferenceKind = std::same_as<T, bool> || std::same_as<T, qint64> || std::same_as<T, double> ||
    std::same_as<T, QString> || NamedEnum<T>;

// One preference's place in a KeyValueStore: its key, its default, and the limits it is held to
// when it is read. `limit` maps a value of T to one within the limits.
template <PreferenceKind T, typename Limit>
requires std::is_invocable_r_v<T, const Limit&, T>
struct Preference {
    QString key;
    T defaultValue;
    Limit limit;

    // The stored value when it is of this kind, else the default; either within the limits.
    T read(const KeyValueStore& store) const {
        return limit(decoded(store.value(key)).value_or(defaultValue));
    }

    // An enumeration as the text of its case name, every other kind as it is.
    void write(KeyValueStore& store, const T& value) const {
        if constexpr (NamedEnum<T>) {
            store.setValue(QVariant(name(value)), key);
        } else {
            store.setValue(QVariant(value), key);
        }
    }

private:
    // An enumeration from a text that is exactly one of its case names.
    static std::optional<T> decoded(const QVariant& value) {
        if constexpr (std::same_as<T, bool>) {
            return storedBool(value);
        } else if constexpr (std::same_as<T, qint64>) {
            return storedInteger(value);
        } else if constexpr (std::same_as<T, double>) {
            return storedDouble(value);
        } else if constexpr (std::same_as<T, QString>) {
            return storedText(value);
        } else {
            const auto text = storedText(value);
            return text ? fromName<T>(*text) : std::nullopt;
        }
    }
};

} // namespace velmo::core
