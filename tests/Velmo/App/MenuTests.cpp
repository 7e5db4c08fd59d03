/*
 * Checks the tray menu and the menu bar as plain lists of items, computed from a small state
 * value, so no widget or application is needed. Items are addressed by position, and separators
 * take up a position too. A live session shifts the entries after it in the tray menu, whereas in
 * the menu bar it only switches items on and off.
 */
#include "App/MainMenu.h"
#include "App/StatusMenu.h"
#include "support/QStringPrinter.h"

#include <QKeySequence>
#include <gtest/gtest.h>

namespace velmo::test {
namespace {

using app::MenuCommand;
using app::StatusMenu;

// Writes a separator as "-", so one list comparison covers wording, order and grouping together.
QStringList titles(const QList<app::MenuItem>& items) {
    QStringList out;
    for (const auto& item : items)
        out.append(item.isSeparator() ? QStringLiteral("-") : item.title);
    return out;
}

TEST(StatusMenuTest, listsTheLiveSessionWithItsElapsedTime) {
    struct Case {
        double elapsed;
        const char* line;
    };
    // 75 seconds is 1 minute 15, and 3725 is 1 hour, 2 minutes and 5 seconds. Minutes get a
    // leading zero only once there is an hour in front, while seconds have two digits even at
    // zero.
    for (const auto& c : {Case{75, "Live: Weekly sync · 1:15"}, Case{3725, "Live: Weekly sync · 1:02:05"},
                          Case{0, "Live: Weekly sync · 0:00"}}) {
        const auto items =
            StatusMenu::items({.live = StatusMenu::Live{QStringLiteral("Weekly sync"), c.elapsed, false}});
        // Stops the test before index 3 is read from a list that is too short.
        ASSERT_GE(items.size(), 4);
        EXPECT_EQ(items[3].title, QString::fromUtf8(c.line));
        // The line only informs: it cannot be chosen and carries no command.
        EXPECT_FALSE(items[3].enabled);
        EXPECT_FALSE(items[3].command);
    }
}

TEST(StatusMenuTest, offersTheSessionItemsOnlyWhileLive) {
    EXPECT_EQ(titles(StatusMenu::items({})),
              QStringList({"Open TalkZaffo", "New Session…", "-", "Hide from Screen Sharing",
                           "Meeting Detection", "-", "Settings…", "Quit TalkZaffo"}));
    // The session adds four entries after the first separator, its own closing separator included,
    // taking the menu from 8 to 12. The last member of Live is true when the overlay is hidden,
    // hence "Show Overlay" here and "Hide Overlay" for false.
    const auto live = StatusMenu::items({.live = StatusMenu::Live{QStringLiteral("Call"), 5, true}});
    EXPECT_EQ(titles(live), QStringList({"Open TalkZaffo", "New Session…", "-", "Live: Call · 0:05",
                                         "Show Overlay", "End Session", "-", "Hide from Screen Sharing",
                                         "Meeting Detection", "-", "Settings…", "Quit TalkZaffo"}));
    EXPECT_EQ(live[4].command, MenuCommand::toggleOverlay);
    EXPECT_EQ(StatusMenu::items({.live = StatusMenu::Live{QStringLiteral("Call"), 5, false}})[4].title,
              QStringLiteral("Hide Overlay"));
    for (const auto& item : live)
        EXPECT_TRUE(item.shortcut.isEmpty()) << item.title.toStdString();
}

TEST(StatusMenuTest, checksTheTwoPreferences) {
    // Goes through all four combinations, so a check mark wired to the wrong preference shows up.
    // Positions 3 and 4 hold these items only because no session is live.
    for (const bool privacy : {false, true}) {
        for (const bool meetings : {false, true}) {
            const auto items = StatusMenu::items(
                {.live = std::nullopt, .hideFromScreenShare = privacy, .detectMeetings = meetings});
            EXPECT_TRUE(items[3].checkable);
            EXPECT_EQ(items[3].checked, privacy);
            EXPECT_EQ(items[3].command, MenuCommand::togglePrivacy);
            // Stays disabled whatever the preference is, yet still shows its check mark and keeps
            // its command.
            EXPECT_FALSE(items[3].enabled) << "like every other switch for it on X11";
            EXPECT_EQ(items[4].checked, meetings);
            EXPECT_TRUE(items[4].enabled);
            EXPECT_EQ(items[4].command, MenuCommand::toggleMeetingDetection);
        }
    }
}

TEST(MainMenuTest, enablesTheSessionItemsOnlyWhileLiveAndUsesCtrl) {
    for (const bool live : {false, true}) {
        const auto menus = app::MainMenu::menus(live);
        QStringList names;
        for (const auto& menu : menus)
            names.append(menu.title);
        EXPECT_EQ(names, QStringList({"TalkZaffo", "File", "Edit", "Session", "Window"}));
        const auto& session = menus[3].items;
        EXPECT_EQ(titles(session), QStringList({"Show Sessions", "Show or Hide Overlay", "End Session"}));
        // Showing the sessions does not depend on a live one, unlike its two neighbours.
        EXPECT_TRUE(session[0].enabled);
        EXPECT_EQ(session[1].enabled, live);
        EXPECT_EQ(session[2].enabled, live);
        for (const auto& menu : menus)
            for (const auto& item : menu.items) {
                EXPECT_FALSE(item.title.contains(QStringLiteral("Hide Others"))) << item.title.toStdString();
                EXPECT_FALSE(item.title.contains(QStringLiteral("Show All"))) << item.title.toStdString();
                // An item may have no shortcut. The prefix says nothing about the key after it, so
                // the text also goes through Qt's parser, which must not come back empty.
                if (!item.shortcut.isEmpty()) {
                    EXPECT_TRUE(item.shortcut.startsWith(QStringLiteral("Ctrl+")))
                        << item.title.toStdString();
                    EXPECT_FALSE(QKeySequence(item.shortcut).isEmpty()) << item.title.toStdString();
                }
            }
    }
    const auto app = app::MainMenu::menus(false)[0].items;
    EXPECT_EQ(titles(app), QStringList({"About TalkZaffo", "-", "Settings…", "-", "Hide TalkZaffo", "-",
                                        "Quit TalkZaffo"}));
    // Positions 2 and 6 count the separators: About, separator, Settings, and so on to Quit.
    EXPECT_EQ(app[2].shortcut, QStringLiteral("Ctrl+,"));
    EXPECT_EQ(app[6].shortcut, QStringLiteral("Ctrl+Q"));
}

} // namespace
} // namespace velmo::test
