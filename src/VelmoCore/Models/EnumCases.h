#pragma once

#include "Models/EnumText.h"

namespace velmo::core {

// Where a value stands in its enumeration's cases, for pickers that list them in order; -1 for
// a value that is not a case.
template <ListedEnum E> constexpr int caseIndex(E value) {
    constexpr auto cases = allCases<E>();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i] == value) {
            return int(i);
        }
    }
    return -1;
}

// The case at `index`, which must be one of the positions caseIndex() gives.
template <ListedEnum E> constexpr E caseAt(int index) {
    return allCases<E>()[std::size_t(index)];
}

} // namespace velmo::core
