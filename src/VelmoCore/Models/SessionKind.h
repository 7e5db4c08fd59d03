#pragma once

#include "Models/EnumText.h"

#include <QString>

namespace velmo::core {

// What sort of conversation a session prepares for.
enum class SessionKind { interview, meeting, sales, presentation, general };

template <> struct EnumTable<SessionKind> {
    static constexpr bool listsAllCases = true;
    static constexpr EnumName<SessionKind> cases[] = {
        {SessionKind::interview, "interview"}, {SessionKind::meeting, "meeting"},
        {SessionKind::sales, "sales"},         {SessionKind::presentation, "presentation"},
        {SessionKind::general, "general"},
    };
};

QString title(SessionKind kind);
// The icon's name in the symbol set.
QString symbolName(SessionKind kind);
// Captions of the session's background and briefing fields for this kind.
QString backgroundLabel(SessionKind kind);
QString briefingLabel(SessionKind kind);

} // namespace velmo::core
