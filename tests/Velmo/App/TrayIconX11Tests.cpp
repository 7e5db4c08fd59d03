/*
 * Clicks the tray icon through a real X11 tray host, with xdotool moving the pointer and pressing
 * the buttons. SetUp waits until the host is there and has embedded the item, whose window id the
 * clicks then aim at. The clicks come from another process, so the tests wait for their effect
 * instead of checking at once.
 */
#include "App/TrayIcon.h"
#include "AppModelFixture.h"
#include "support/EventLoopWait.h"

#include <QApplication>
#include <QProcess>
#include <QSystemTrayIcon>

namespace velmo::test {
namespace {

using app::MenuCommand;

// True only if the program started, ended within ten seconds and returned 0. A missing xdotool
// therefore gives false, which fails the caller's assertion.
bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The tray item's window, once the tray host shows it.
QString trayItemWindow() {
    // Qt shows the icon in an internal widget without a public type, so it is found by its class
    // name. The result is empty until the widget is visible.
    for (auto* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QSystemTrayIconSys") && widget->isVisible())
            return QString::number(widget->winId());
    return {};
}

// The point is relative to the given window. Moving and clicking go in one call; button 1 is the
// left, 3 the right.
bool clickAt(const QString& window, QPoint point, int button) {
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                    QString::number(point.x()), QString::number(point.y()), QStringLiteral("click"),
                    QString::number(button)});
}

// The tray item in the test server's tray host, clicked as a user would.
class TrayIconX11Test : public AppModelFixture {
protected:
    // The host has to be waited for first, as the item cannot be embedded without one. A failure
    // here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
        ASSERT_TRUE(waitUntil([this] {
            item = trayItemWindow();
            return !item.isEmpty();
        })) << "the tray host embeds the item";
    }

    QAction* action(const QString& title) {
        for (auto* action : tray.menu().actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }

    // Where on the item a click lands, in its window.
    QPoint onItem() { return QRect(QPoint(), tray.icon().geometry().size()).center(); }

    QString item;
    // Built before tray, which takes the model and writes to commands from its callback.
    std::unique_ptr<app::AppModel> model = makeModel();
    std::vector<MenuCommand> commands;
    app::TrayIcon tray{*model, settings, [this](MenuCommand command) { commands.push_back(command); }};
};

TEST_F(TrayIconX11Test, theMenuOpenedWhileLiveStaysOpenAcrossTicksAndTakesTheChoice) {
    storedSession(QStringLiteral("A"), core::SessionStatus::ready, QStringLiteral("Weekly sync"));
    model->startLive(QStringLiteral("A"), false, std::nullopt, {});
    time.runPending();
    ASSERT_NE(model->live(), nullptr);
    ASSERT_TRUE(clickAt(item, onItem(), 3));
    ASSERT_TRUE(waitUntil([this] { return tray.menu().isVisible(); }));

    // Two ticks of the session's clock, each seen on the open menu's live line.
    const std::pair<double, const char*> ticks[] = {{75, "Live: Weekly sync · 1:15"},
                                                    {1, "Live: Weekly sync · 1:16"}};
    for (const auto& [seconds, line] : ticks) {
        time.advance(seconds);
        // Looking for the whole title also shows that the open menu itself was changed, as the
        // loop never closes it.
        EXPECT_TRUE(waitUntil([&] { return action(QString::fromUtf8(line)) != nullptr; })) << line;
    }
    ASSERT_TRUE(tray.menu().isVisible());

    auto* choice = action(QStringLiteral("Meeting Detection"));
    ASSERT_NE(choice, nullptr);
    // actionGeometry() is relative to the menu, and so the menu's own window is the one to click
    // in.
    ASSERT_TRUE(
        clickAt(QString::number(tray.menu().winId()), tray.menu().actionGeometry(choice).center(), 1));
    EXPECT_TRUE(waitUntil([this] { return !commands.empty(); }));
    EXPECT_EQ(commands, std::vector<MenuCommand>({MenuCommand::toggleMeetingDetection}));
}

TEST_F(TrayIconX11Test, aLeftClickOnTheItemBringsTheMainWindow) {
    ASSERT_TRUE(clickAt(item, onItem(), 1));
    EXPECT_TRUE(waitUntil([this] { return !commands.empty(); }));
    EXPECT_EQ(commands, std::vector<MenuCommand>({MenuCommand::openMainWindow}));
}

} // namespace
} // namespace velmo::test
