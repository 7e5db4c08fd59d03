#pragma once

#include "Models/EnumText.h"

#include <QString>

namespace velmo::core {

// What an engine's output is: an answer, another angle on one, an answer about the screen, a reply
// to a typed question, or notes written after the session.
enum class AIMessageKind { answer, followUp, screen, chat, summary };

template <> struct EnumTable<AIMessageKind> {
    static constexpr bool listsAllCases = false;
    static constexpr EnumName<AIMessageKind> cases[] = {
        {AIMessageKind::answer, "answer"},   {AIMessageKind::followUp, "followUp"},
        {AIMessageKind::screen, "screen"},   {AIMessageKind::chat, "chat"},
        {AIMessageKind::summary, "summary"},
    };
};

QString title(AIMessageKind kind);

} // namespace velmo::core
