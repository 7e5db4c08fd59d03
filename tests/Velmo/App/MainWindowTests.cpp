/*
 * Builds a real main window over the fixture's model, settings and store, then changes those from
 * outside and reads the result off the widgets: geometry, menu actions, scheme and rendered
 * pixels. Commands travel the other way, from a triggered action through the window's callback
 * into a list that the tests compare.
 */
#include "../Shell/FakeShellPages.h"
#include "App/MainWindow.h"
#include "AppModelFixture.h"
#include "Components/SchemePalette.h"
#include "Screens/Shell/ShellView.h"
#include "Velmo/Support/WidgetImage.h"

#include <QMenu>
#include <QMenuBar>

namespace velmo::test {
namespace {

using app::MenuCommand;

class MainWindowTest : public AppModelFixture {
protected:
    // Both lambdas capture the fixture, so a window has to be destroyed before it; the tests hold
    // theirs in locals. The scheme lambda reads `systemScheme` when it is called, not when the
    // window is built.
    std::unique_ptr<app::MainWindow> makeWindow() {
        return std::make_unique<app::MainWindow>(
            *model, settings, pages, [this] { return systemScheme; }, store,
            [this](MenuCommand command) { commands.push_back(command); });
    }

    // Matches the exact text, ellipsis included, and gives null when no menu has it. Callers that
    // trigger the result directly rely on the title existing.
    QAction* action(app::MainWindow& window, const QString& title) {
        for (auto* menu : window.menuBar()->findChildren<QMenu*>())
            for (auto* candidate : menu->actions())
                if (candidate->text() == title)
                    return candidate;
        return nullptr;
    }

    std::unique_ptr<app::AppModel> model = makeModel();
    FakeShellPages pages;
    app::ColorScheme systemScheme = app::ColorScheme::light;
    std::vector<MenuCommand> commands;
};

TEST_F(MainWindowTest, opensCentredAtItsSizeAndRestoresTheFrameItWasClosedWith) {
    auto window = makeWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("TalkZaffo"));
    EXPECT_EQ(window->size(), QSize(1000, 690));
    window->show();
    // Differs from the default 1000 by 690 in position and size, so the second window can only
    // have this frame from what was saved. The first window is closed but still alive then, so
    // saving in its destructor would be too late.
    window->setGeometry(40, 50, 1100, 700);
    window->close();
    EXPECT_FALSE(window->isVisible());

    auto next = makeWindow();
    next->show();
    EXPECT_EQ(next->geometry(), QRect(40, 50, 1100, 700));
}

TEST_F(MainWindowTest, itsMenusSendTheirCommandsAndFollowTheLiveSession) {
    auto window = makeWindow();
    auto* end = action(*window, QStringLiteral("End Session"));
    auto* overlay = action(*window, QStringLiteral("Show or Hide Overlay"));
    ASSERT_TRUE(end && overlay);
    EXPECT_FALSE(end->isEnabled());
    EXPECT_FALSE(overlay->isEnabled());

    auto session = storedSession(QStringLiteral("A"));
    // The pointers were fetched before the session went live, so the existing actions must change
    // state in place; a rebuilt menu would leave them stale.
    model->setLive(liveOf(session));
    EXPECT_TRUE(end->isEnabled());
    EXPECT_TRUE(overlay->isEnabled());
    model->setLive(nullptr);
    EXPECT_FALSE(end->isEnabled());

    action(*window, QStringLiteral("New Session…"))->trigger();
    action(*window, QStringLiteral("Quit TalkZaffo"))->trigger();
    EXPECT_EQ(commands, std::vector<MenuCommand>({MenuCommand::newSession, MenuCommand::quit}));
    EXPECT_EQ(action(*window, QStringLiteral("Settings…"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+,")));
}

TEST_F(MainWindowTest, followsTheThemePreference) {
    auto window = makeWindow();
    for (const auto theme : {core::ThemeChoice::dark, core::ThemeChoice::light, core::ThemeChoice::system}) {
        settings.setAppTheme(theme);
        // The system choice lands in the light branch because `systemScheme` keeps its initial
        // light value here.
        const auto expected =
            theme == core::ThemeChoice::dark ? app::ColorScheme::dark : app::ColorScheme::light;
        EXPECT_EQ(app::SchemePalette::schemeOf(window.get()), expected);
        EXPECT_EQ(window->shell()->scheme(), expected);
        // A menu is a window of its own, drawn in the same scheme.
        auto* menu = window->menuBar()->findChildren<QMenu*>().first();
        menu->adjustSize();
        const QImage face = renderWidget(*menu);
        // Samples one pixel near the right edge at half height; 128 is the middle of the 0 to 255
        // lightness range.
        const QColor background = face.pixelColor(face.width() - 4, face.height() / 2);
        EXPECT_EQ(background.lightness() < 128, expected == app::ColorScheme::dark)
            << core::name(theme).toStdString() << " " << background.name().toStdString();
        if (const auto folder = qEnvironmentVariable("VELMO_RENDER_DIR"); !folder.isEmpty())
            renderWidget(*window).save(folder + QStringLiteral("/main-window-%1.png").arg(core::name(theme)));
    }
}

} // namespace
} // namespace velmo::test
