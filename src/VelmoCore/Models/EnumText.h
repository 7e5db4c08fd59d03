#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <type_traits>

namespace velmo::core {

// One case of an enumeration and the name it is stored and exchanged by.
template <typename E> struct EnumName {
    E value;
    const char* name;
};

// An enumeration takes part by specialising EnumTable with `cases`, its (case, name) pairs in
// declared order, and `listsAllCases`, whether that order is offered as allCases<E>().
template <typename E> struct EnumTable;

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires {
    {EnumTable<E>::cases};
    {EnumTable<E>::listsAllCases};
};

template <typename E>
concept ListedEnum = NamedEnum<E> && EnumTable<E>::listsAllCases;

template <NamedEnum E> QString name(E value) {
    for (const auto& entry : EnumTable<E>::cases) {
        if (entry.value == value) {
            return QString::fromLatin1(entry.name);
        }
    }
    return {};
}

// Exact and case-sensitive: any text other than a case's name gives no value.
template <NamedEnum E> std::optional<E> fromName(QStringView text) {
    for (const auto& entry : EnumTable<E>::cases) {
        if (text == QLatin1String(entry.name)) {
            return entry.value;
        }
    }
    return std::nullopt;
}

template <ListedEnum E> constexpr auto allCases() {
    constexpr auto& table = EnumTable<E>::cases;
    std::array<E, std::size(table)> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = table[i].value;
    }
    return values;
}

} // namespace velmo::core
