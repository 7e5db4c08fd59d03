/*
 * Drives a TrayIcon over an app model and reads its menu as a list of titles. Changes to the model
 * and the settings must show in the menu, but an open menu keeps its items until it closes. The
 * choices come back as MenuCommand values through the callback, which the fixture collects in
 * commands.
 */
#include "App/TrayIcon.h"
#include "AppModelFixture.h"

#include <QCoreApplication>

namespace velmo::test {
namespace {

using app::MenuCommand;

class TrayIconTest : public AppModelFixture {
protected:
    // Separators count as entries, so the positions used in the tests include them.
    QStringList titles() {
        QStringList out;
        for (const auto* action : tray.menu().actions())
            out.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    }

    // Gives null for a missing title. Look an action up anew after a change, as the menu may have
    // been laid out again since.
    QAction* action(const QString& title) {
        for (auto* action : tray.menu().actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }

    // The order matters: tray is built from the model, and its callback appends to commands, so
    // both must exist before it and outlive it.
    std::unique_ptr<app::AppModel> model = makeModel();
    std::vector<MenuCommand> commands;
    app::TrayIcon tray{*model, settings, [this](MenuCommand command) { commands.push_back(command); }};
};

TEST_F(TrayIconTest, laysItsMenuOutAgainOnEveryChange) {
    EXPECT_FALSE(titles().contains(QStringLiteral("End Session")));
    auto session =
        storedSession(QStringLiteral("A"), core::SessionStatus::ready, QStringLiteral("Weekly sync"));
    model->setLive(liveOf(session));
    // Entries 3 to 5: the live line and the two entries that belong to a live session.
    EXPECT_EQ(titles().mid(3, 3),
              QStringList({QStringLiteral("Live: Weekly sync · 0:00"), QStringLiteral("Hide Overlay"),
                           QStringLiteral("End Session")}));
    model->live()->setHidden(true);
    EXPECT_TRUE(titles().contains(QStringLiteral("Show Overlay")));

    settings.setHideFromScreenShare(!settings.hideFromScreenShare());
    EXPECT_EQ(action(QStringLiteral("Hide from Screen Sharing"))->isChecked(),
              settings.hideFromScreenShare());

    model->setLive(nullptr);
    EXPECT_FALSE(titles().contains(QStringLiteral("End Session")));
}

TEST_F(TrayIconTest, anOpenMenuStaysAsItIsWhileItsLiveLineFollowsTheClock) {
    storedSession(QStringLiteral("A"), core::SessionStatus::ready, QStringLiteral("Weekly sync"));
    model->startLive(QStringLiteral("A"), false, std::nullopt, {});
    // The start of the live session is finished by work queued on the virtual clock; until that
    // has run, live() may be null.
    time.runPending();
    ASSERT_NE(model->live(), nullptr);
    tray.menu().popup(QPoint(10, 10));
    ASSERT_TRUE(tray.menu().isVisible());
    const auto opened = tray.menu().actions();
    for (int tick = 0; tick < 2; ++tick) {
        // 75 seconds and then 1 more make 76, which the live line shows as 1:16.
        time.advance(tick == 0 ? 75 : 1);
        EXPECT_EQ(tray.menu().actions(), opened) << "the same items, under the user's pointer";
    }
    EXPECT_EQ(titles().value(3), QStringLiteral("Live: Weekly sync · 1:16"));

    // A change of the layout waits until the menu has closed.
    model->live()->setHidden(true);
    settings.setDetectMeetings(!settings.detectMeetings());
    EXPECT_TRUE(tray.menu().isVisible());
    EXPECT_EQ(tray.menu().actions(), opened);
    tray.menu().hide();
    // The waiting layout is done from the event loop after the menu has closed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(titles().contains(QStringLiteral("Show Overlay")));
    EXPECT_EQ(action(QStringLiteral("Meeting Detection"))->isChecked(), settings.detectMeetings());
}

TEST_F(TrayIconTest, aClickOnTheItemBringsTheMainWindow) {
    // Context stands for the click that opens the menu and must send nothing; only Trigger yields
    // a command.
    emit tray.icon().activated(QSystemTrayIcon::Context);
    emit tray.icon().activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(commands, std::vector<MenuCommand>({MenuCommand::openMainWindow}));
}

TEST_F(TrayIconTest, saysWhyItCannotBeShownWhereThereIsNoTray) {
    // The offscreen platform has no tray.
    EXPECT_EQ(app::TrayIcon::unavailableReason(), QStringLiteral("This desktop has no system tray."));
}

TEST_F(TrayIconTest, sendsItsCommandsOnceTheMenuIsDone) {
    action(QStringLiteral("Meeting Detection"))->trigger();
    EXPECT_TRUE(commands.empty()) << "the command may lay the menu out again";
    // Delivers the first command before Quit is looked up, so that the action comes from the menu
    // as it is by then.
    QCoreApplication::processEvents();
    action(QStringLiteral("Quit TalkZaffo"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(commands, std::vector<MenuCommand>({MenuCommand::toggleMeetingDetection, MenuCommand::quit}));
}

} // namespace
} // namespace velmo::test
