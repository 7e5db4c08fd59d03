#pragma once

#include "Models/EnumText.h"

namespace velmo::core {

// Where an engine's output stands. `failed` outputs carry their errorText.
enum class AIMessageStatus { streaming, complete, failed, cancelled };

template <> struct EnumTable<AIMessageStatus> {
    static constexpr bool listsAllCases = false;
    static constexpr EnumName<AIMessageStatus> cases[] = {
        {AIMessageStatus::streaming, "streaming"},
        {AIMessageStatus::complete, "complete"},
        {AIMessageStatus::failed, "failed"},
        {AIMessageStatus::cancelled, "cancelled"},
    };
};

} // namespace velmo::core
