#pragma once

#include "Models/EnumText.h"

namespace velmo::core {

// `ready`: prepared, not running; `live`: running now; `ended`: finished.
enum class SessionStatus { ready, live, ended };

template <> struct EnumTable<SessionStatus> {
    static constexpr bool listsAllCases = false;
    static constexpr EnumName<SessionStatus> cases[] = {
        {SessionStatus::ready, "ready"},
        {SessionStatus::live, "live"},
        {SessionStatus::ended, "ended"},
    };
};

} // namespace velmo::core
