/*
 * Keeps the shortcuts in one table, from which the titles, the displayed keys and the combinations
 * to grab are all read. A raw value is turned into a table position by subtracting one, in both
 * directions, so the table's order has to match the enum's. The two action lists split the same
 * cases into overlay moves and the rest.
 */
#include "Services/HotkeyAction.h"

#include <X11/keysym.h>
#include <array>

using namespace Qt::StringLiterals;

namespace velmo::app {

namespace {

// One shortcut: the action, the key and Modifier bits to grab, and the glyph and title to show for
// it.
struct Row {
    HotkeyAction action;
    quint32 keysym;
    quint8 modifiers;
    const char16_t* key;
    const char16_t* title;
};

// Every shortcut holds Ctrl+Alt: a global grab of Ctrl alone would take the text-editing keys
// (arrows, Backspace, H, Return) from every application for the whole session. The third
// modifier of the attach shortcut is Super.
constexpr quint8 ctrlAlt = HotkeyCombination::control | HotkeyCombination::alt;
// 1 | 2 | 4 = 7.
constexpr quint8 ctrlAltShift = ctrlAlt | HotkeyCombination::shift;
// 1 | 2 | 8 = 11.
constexpr quint8 ctrlAltSuper = ctrlAlt | HotkeyCombination::super;

// Rows stand in raw-value order, and a new case needs its row at the matching position and a
// larger array size. No two rows share both key and modifiers, so each combination stands for one
// action.
constexpr std::array<Row, 15> rows{{
    {HotkeyAction::moveUp, XK_Up, ctrlAltShift, u"↑", u"Move overlay up"},
    {HotkeyAction::moveDown, XK_Down, ctrlAltShift, u"↓", u"Move overlay down"},
    {HotkeyAction::moveLeft, XK_Left, ctrlAltShift, u"←", u"Move overlay left"},
    {HotkeyAction::moveRight, XK_Right, ctrlAltShift, u"→", u"Move overlay right"},
    {HotkeyAction::answer, XK_Return, ctrlAlt, u"↵", u"Answer the latest question"},
    {HotkeyAction::screenAnswer, XK_Return, ctrlAltShift, u"↵", u"Screenshot and answer"},
    {HotkeyAction::toggleChat, XK_space, ctrlAltShift, u"Space", u"Open or close chat"},
    {HotkeyAction::attachScreen, XK_Return, ctrlAltSuper, u"↵", u"Attach a screenshot to chat"},
    {HotkeyAction::toggleHidden, XK_h, ctrlAlt, u"H", u"Hide or show the overlay"},
    {HotkeyAction::previousAnswer, XK_Left, ctrlAlt, u"←", u"Previous answer"},
    {HotkeyAction::nextAnswer, XK_Right, ctrlAlt, u"→", u"Next answer"},
    {HotkeyAction::scrollUp, XK_Up, ctrlAlt, u"↑", u"Scroll the answer up"},
    {HotkeyAction::scrollDown, XK_Down, ctrlAlt, u"↓", u"Scroll the answer down"},
    {HotkeyAction::clearAnswers, XK_BackSpace, ctrlAlt, u"⌫", u"Clear answers"},
    {HotkeyAction::clearTranscript, XK_BackSpace, ctrlAltShift, u"⌫", u"Clear the transcript"},
}};

// moveUp (1) is rows[0] and clearTranscript (15) is rows[14]. The index is not checked, so
// `action` must be a listed case; numbers from outside go through hotkeyAction() first.
const Row& row(HotkeyAction action) {
    return rows[rawValue(action) - 1];
}

} // namespace

quint32 rawValue(HotkeyAction action) {
    return static_cast<quint32>(action);
}

std::optional<HotkeyAction> hotkeyAction(quint32 rawValue) {
    // Zero has to be caught here: the value is unsigned, so 0 - 1 would wrap to a huge index.
    if (rawValue < 1 || rawValue > rows.size()) {
        return std::nullopt;
    }
    return rows[rawValue - 1].action;
}

QString title(HotkeyAction action) {
    return QString::fromUtf16(row(action).title);
}

// Modifiers are tested in a fixed order, whatever the bits. attachScreen holds 11 (1 + 2 + 8), so
// Ctrl, Alt and Super are added, Shift is skipped, and the result is "Ctrl+Alt+Super+↵".
QString display(HotkeyAction action) {
    const Row& r = row(action);
    const HotkeyCombination keys = combination(action);
    QStringList parts;
    if (keys.has(HotkeyCombination::control)) {
        parts << u"Ctrl"_s;
    }
    if (keys.has(HotkeyCombination::alt)) {
        parts << u"Alt"_s;
    }
    if (keys.has(HotkeyCombination::shift)) {
        parts << u"Shift"_s;
    }
    if (keys.has(HotkeyCombination::super)) {
        parts << u"Super"_s;
    }
    parts << QString::fromUtf16(r.key);
    return parts.join(u'+');
}

HotkeyCombination combination(HotkeyAction action) {
    const Row& r = row(action);
    return {r.keysym, r.modifiers};
}

const QList<HotkeyAction>& moveActions() {
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const QList<HotkeyAction> actions{HotkeyAction::moveUp, HotkeyAction::moveDown,
                                             HotkeyAction::moveLeft, HotkeyAction::moveRight};
    return actions;
}

const QList<HotkeyAction>& liveActions() {
    // Takes every case that is not a move, 15 - 4 = 11, in the order of allCases(). A case added
    // to the enum's table therefore lands here without a change to this function.
    static const QList<HotkeyAction> actions = [] {
        QList<HotkeyAction> list;
        for (const HotkeyAction action : core::allCases<HotkeyAction>()) {
            if (!moveActions().contains(action)) {
                list << action;
            }
        }
        return list;
    }();
    return actions;
}

} // namespace velmo::app
