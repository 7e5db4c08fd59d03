/*
 * Checks the hotkey actions against a table that holds, per action, its number, name, key
 * combination, shown text, title and group. The first test walks the table and the enum's cases in
 * step and rebuilds the two group lists on the way. The other tests check that no two actions have
 * the same keys and that a number converts back to its action, or to nothing when it is out of
 * range.
 */
#include "Services/HotkeyAction.h"
#include "Velmo/HotkeyActionPrinter.h"
#include "support/QStringPrinter.h"

#include <QSet>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <limits>

using namespace velmo::app;
using namespace Qt::StringLiterals;

namespace {

enum class Group { move, live };

// The number and name are written out here instead of being read from the enum, so renumbering or
// renaming a case makes its row fail.
struct Row {
    quint32 raw;
    const char* name;
    quint32 keysym;
    quint8 modifiers;
    QString display;
    QString title;
    Group group;
};

constexpr quint8 ctrlAlt = HotkeyCombination::control | HotkeyCombination::alt;
constexpr quint8 ctrlAltShift = ctrlAlt | HotkeyCombination::shift;
constexpr quint8 ctrlAltSuper = ctrlAlt | HotkeyCombination::super;

// Row order counts twice: row i is compared with case i, and the order inside a group is the order
// expected from moveActions() or liveActions().
const std::vector<Row> table{
    {1, "moveUp", XK_Up, ctrlAltShift, u"Ctrl+Alt+Shift+↑"_s, u"Move overlay up"_s, Group::move},
    {2, "moveDown", XK_Down, ctrlAltShift, u"Ctrl+Alt+Shift+↓"_s, u"Move overlay down"_s, Group::move},
    {3, "moveLeft", XK_Left, ctrlAltShift, u"Ctrl+Alt+Shift+←"_s, u"Move overlay left"_s, Group::move},
    {4, "moveRight", XK_Right, ctrlAltShift, u"Ctrl+Alt+Shift+→"_s, u"Move overlay right"_s, Group::move},
    {5, "answer", XK_Return, ctrlAlt, u"Ctrl+Alt+↵"_s, u"Answer the latest question"_s, Group::live},
    {6, "screenAnswer", XK_Return, ctrlAltShift, u"Ctrl+Alt+Shift+↵"_s, u"Screenshot and answer"_s,
     Group::live},
    {7, "toggleChat", XK_space, ctrlAltShift, u"Ctrl+Alt+Shift+Space"_s, u"Open or close chat"_s,
     Group::live},
    {8, "attachScreen", XK_Return, ctrlAltSuper, u"Ctrl+Alt+Super+↵"_s, u"Attach a screenshot to chat"_s,
     Group::live},
    {9, "toggleHidden", XK_h, ctrlAlt, u"Ctrl+Alt+H"_s, u"Hide or show the overlay"_s, Group::live},
    {10, "previousAnswer", XK_Left, ctrlAlt, u"Ctrl+Alt+←"_s, u"Previous answer"_s, Group::live},
    {11, "nextAnswer", XK_Right, ctrlAlt, u"Ctrl+Alt+→"_s, u"Next answer"_s, Group::live},
    {12, "scrollUp", XK_Up, ctrlAlt, u"Ctrl+Alt+↑"_s, u"Scroll the answer up"_s, Group::live},
    {13, "scrollDown", XK_Down, ctrlAlt, u"Ctrl+Alt+↓"_s, u"Scroll the answer down"_s, Group::live},
    {14, "clearAnswers", XK_BackSpace, ctrlAlt, u"Ctrl+Alt+⌫"_s, u"Clear answers"_s, Group::live},
    {15, "clearTranscript", XK_BackSpace, ctrlAltShift, u"Ctrl+Alt+Shift+⌫"_s, u"Clear the transcript"_s,
     Group::live},
};

TEST(HotkeyAction, EveryCaseInOrderWithItsIdKeysTextsAndGroup) {
    const auto all = velmo::core::allCases<HotkeyAction>();
    // The loop indexes the cases by the table's size, so a mismatch has to end the test here.
    ASSERT_EQ(all.size(), table.size());
    QList<HotkeyAction> moves;
    QList<HotkeyAction> live;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Row& row = table[i];
        const HotkeyAction action = all[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(rawValue(action), row.raw);
        EXPECT_EQ(velmo::core::name(action), QString::fromLatin1(row.name));
        EXPECT_EQ(combination(action), (HotkeyCombination{row.keysym, row.modifiers}));
        EXPECT_EQ(display(action), row.display);
        EXPECT_EQ(title(action), row.title);
        (row.group == Group::move ? moves : live) << action;
    }
    EXPECT_EQ(moveActions(), moves);
    EXPECT_EQ(liveActions(), live);
}

TEST(HotkeyAction, NoTwoActionsShareTheirKeys) {
    // A repeated pair collapses into one entry and leaves the set short of 15. Return counts three
    // times, as it comes with three different modifier sets.
    QSet<QPair<quint32, quint8>> seen;
    for (const HotkeyAction action : velmo::core::allCases<HotkeyAction>()) {
        const HotkeyCombination keys = combination(action);
        seen.insert({keys.keysym, keys.modifiers});
    }
    EXPECT_EQ(seen.size(), 15);
}

TEST(HotkeyAction, FromRawValue) {
    for (const Row& row : table) {
        const auto action = hotkeyAction(row.raw);
        ASSERT_TRUE(action) << row.raw;
        EXPECT_EQ(velmo::core::name(*action), QString::fromLatin1(row.name));
    }
    EXPECT_EQ(hotkeyAction(9), HotkeyAction::toggleHidden);
    // 0 and 16 are the neighbours of the valid range 1 to 15.
    for (const quint32 raw : {0u, 16u, 255u, std::numeric_limits<quint32>::max()}) {
        EXPECT_FALSE(hotkeyAction(raw)) << raw;
    }
}

} // namespace
