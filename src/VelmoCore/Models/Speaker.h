#pragma once

#include "Models/EnumText.h"

#include <QString>

namespace velmo::core {

// The side that spoke: `me` is the microphone (the user), `them` the system audio (the others).
enum class Speaker { me, them };

template <> struct EnumTable<Speaker> {
    static constexpr bool listsAllCases = true;
    static constexpr EnumName<Speaker> cases[] = {{Speaker::me, "me"}, {Speaker::them, "them"}};
};

QString label(Speaker speaker);

} // namespace velmo::core
