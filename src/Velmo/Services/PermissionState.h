#pragma once

#include "Models/EnumText.h"

namespace velmo::app {

// Where one thing a live session needs from outside the application stands.
enum class PermissionState { granted, denied, notDetermined, unknown };

} // namespace velmo::app

namespace velmo::core {

template <> struct EnumTable<app::PermissionState> {
    using S = app::PermissionState;
    static constexpr bool listsAllCases = true;
    static constexpr EnumName<S> cases[] = {
        {S::granted, "granted"},
        {S::denied, "denied"},
        {S::notDetermined, "notDetermined"},
        {S::unknown, "unknown"},
    };
};

} // namespace velmo::core
