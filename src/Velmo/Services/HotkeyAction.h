#pragma once

#include "Models/EnumText.h"
#include "Services/HotkeyCombination.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace velmo::app {

// The global shortcuts of a live session. The raw value is the case's position plus one and is
// the id the shortcut is registered under.
enum class HotkeyAction : quint32 {
    moveUp = 1,
    moveDown,
    moveLeft,
    moveRight,
    answer,
    screenAnswer,
    toggleChat,
    attachScreen,
    toggleHidden,
    previousAnswer,
    nextAnswer,
    scrollUp,
    scrollDown,
    clearAnswers,
    clearTranscript,
};

} // namespace velmo::app

namespace velmo::core {

template <> struct EnumTable<app::HotkeyAction> {
    using A = app::HotkeyAction;
    static constexpr bool listsAllCases = true;
    static constexpr EnumName<A> cases[] = {
        {A::moveUp, "moveUp"},
        {A::moveDown, "moveDown"},
        {A::moveLeft, "moveLeft"},
        {A::moveRight, "moveRight"},
        {A::answer, "answer"},
        {A::screenAnswer, "screenAnswer"},
        {A::toggleChat, "toggleChat"},
        {A::attachScreen, "attachScreen"},
        {A::toggleHidden, "toggleHidden"},
        {A::previousAnswer, "previousAnswer"},
        {A::nextAnswer, "nextAnswer"},
        {A::scrollUp, "scrollUp"},
        {A::scrollDown, "scrollDown"},
        {A::clearAnswers, "clearAnswers"},
        {A::clearTranscript, "clearTranscript"},
    };
};

} // namespace velmo::core

namespace velmo::app {

quint32 rawValue(HotkeyAction action);
// Nothing for 0 and for anything above the last case.
std::optional<HotkeyAction> hotkeyAction(quint32 rawValue);

// What the action does, for menus and the settings list: "Move overlay up".
QString title(HotkeyAction action);
// The keys to press, the one text that the overlay, the settings and the self-test show:
// modifiers as words, then the key's glyph, joined by "+" ("Ctrl+Alt+Shift+↑").
QString display(HotkeyAction action);
HotkeyCombination combination(HotkeyAction action);

// The four overlay moves, and the other eleven, each in raw-value order. Registering the first
// list and then the second registers every action.
const QList<HotkeyAction>& moveActions();
const QList<HotkeyAction>& liveActions();

} // namespace velmo::app
