/*
 * Drives the shell through the app model and the settings, then reads the outcome back from its
 * widgets: the sign-in gate, the page for a route, the banner and the colour scheme. Accounts and
 * stored sessions are prepared first, then the model is made, then the shell on top of it. Fake
 * pages carry their name as object name, which is how a test recognises the page on show. Many
 * checks follow a change directly, without running the event loop, so the shell has to react
 * within the call that made the change.
 */
#include "../App/AppModelFixture.h"
#include "Components/AnimationTiming.h"
#include "Components/ColorScheme.h"
#include "Components/EmptyStateView.h"
#include "Components/ProminentButton.h"
#include "Components/SchemePalette.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "FakeShellPages.h"
#include "Screens/Shell/BannerView.h"
#include "Screens/Shell/LiveCard.h"
#include "Screens/Shell/PageArea.h"
#include "Screens/Shell/ShellView.h"
#include "Screens/Shell/Sidebar.h"
#include "Screens/Shell/SidebarItem.h"
#include "Support/WidgetImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>

namespace velmo::test {
namespace {

class ShellViewTest : public AppModelFixture {
protected:
    // The lambda reads systemScheme through the fixture whenever it is called, so a test can
    // change the system scheme after the shell exists. The shell opens at its smallest allowed
    // size, and the geometry checks work from there.
    std::unique_ptr<app::ShellView> makeShell(app::AppModel& model) {
        auto shell =
            std::make_unique<app::ShellView>(model, settings, pages, [this] { return systemScheme; });
        shell->resize(app::ShellView::minimumWidth, app::ShellView::minimumHeight);
        shell->show();
        return shell;
    }

    // Empty when no page is on show, so a comparison with an expected name fails instead of
    // crashing.
    static QString pageName(const app::ShellView& shell) {
        QWidget* page = shell.pageArea()->page();
        return page ? page->objectName() : QString();
    }

    FakeShellPages pages;
    app::ColorScheme systemScheme = app::ColorScheme::light;
};

TEST_F(ShellViewTest, SignInGateNeedsTheCloudEngineAndAnAccount) {
    // The engine and the account have to be in place before makeModel() for the model to start out
    // needing a sign-in.
    config.engine = core::EngineChoice::cloud;
    makeAccount();
    auto model = makeModel();
    ASSERT_TRUE(model->needsSignIn());
    auto shell = makeShell(*model);
    ASSERT_NE(shell->signInPage(), nullptr);
    EXPECT_EQ(shell->sidebar(), nullptr);
    // The size limit holds while the gate is up too, not only once the sidebar and pages are
    // there.
    EXPECT_EQ(shell->minimumSize(), QSize(900, 620));

    // Once nothing needs a sign-in any more the shell replaces the sign-in screen.
    settings.setEngine(core::EngineChoice::onDevice);
    EXPECT_EQ(shell->signInPage(), nullptr);
    ASSERT_NE(shell->sidebar(), nullptr);
    EXPECT_EQ(pageName(*shell), "sessions");

    // The gate works in both directions: choosing the cloud engine again brings the sign-in screen
    // back.
    settings.setEngine(core::EngineChoice::cloud);
    EXPECT_NE(shell->signInPage(), nullptr);
}

TEST_F(ShellViewTest, TheLiveCardsEndReachesTheShellAlsoAfterTheSignInScreenCameAndWent) {
    config.engine = core::EngineChoice::cloud;
    makeAccount();
    const core::Session session = storedSession(QStringLiteral("live"));
    auto model = makeModel();
    // The session is already live while the gate is still up, so the card under test first appears
    // when the gate gives way.
    model->setLive(liveOf(session));
    auto shell = makeShell(*model);
    int ended = 0;
    QObject::connect(shell.get(), &app::ShellView::endLiveRequested, [&] { ++ended; });
    settings.setEngine(core::EngineChoice::onDevice);
    ASSERT_NE(shell->sidebar(), nullptr);
    shell->sidebar()->liveCard()->endButton()->click();
    EXPECT_EQ(ended, 1);

    // Passes through the gate a second time. The count then has to rise by exactly one: staying at
    // 1 would mean the card's end no longer reaches the shell, and 3 that it was connected twice.
    settings.setEngine(core::EngineChoice::cloud);
    settings.setEngine(core::EngineChoice::onDevice);
    // The sidebar and its card are looked up again because the earlier ones may not have survived
    // the sign-in screen.
    shell->sidebar()->liveCard()->endButton()->click();
    EXPECT_EQ(ended, 2);
}

TEST_F(ShellViewTest, WithoutAnAccountTheShellIsShownEvenWhenASignInIsNeeded) {
    config.engine = core::EngineChoice::cloud;
    // makeAccount() is not called, so there is nothing to sign in with, and the cloud engine alone
    // must not raise the gate.
    auto model = makeModel();
    auto shell = makeShell(*model);
    EXPECT_EQ(shell->signInPage(), nullptr);
    EXPECT_NE(shell->sidebar(), nullptr);
}

TEST_F(ShellViewTest, EachRouteShowsItsPageAndSessionPagesAreRebuiltPerSession) {
    storedSession(QStringLiteral("a"));
    storedSession(QStringLiteral("b"), core::SessionStatus::ended);
    auto model = makeModel();
    auto shell = makeShell(*model);
    // The order matters: going from review a to review b changes only the session id, which must
    // still produce a different page.
    const std::vector<std::pair<app::AppRoute, QString>> table = {
        {app::route::Editor{}, "editor"},      {app::route::Backgrounds{}, "backgrounds"},
        {app::route::Settings{}, "settings"},  {app::route::Connect{"a"}, "connect a"},
        {app::route::Review{"a"}, "review a"}, {app::route::Review{"b"}, "review b"},
        {app::route::Sessions{}, "sessions"},
    };
    for (const auto& [route, name] : table) {
        model->setRoute(route);
        EXPECT_EQ(pageName(*shell), name);
    }
    // Seven routes give eight builds because the shell builds the sessions page once at the start,
    // before the loop. The last entry shows that returning to the list builds it anew. Comparing
    // the whole list also catches a page built twice for one route change.
    EXPECT_EQ(pages.built, QStringList({"sessions", "editor", "backgrounds", "settings", "connect a",
                                        "review a", "review b", "sessions"}));
}

TEST_F(ShellViewTest, ADeletedSessionShowsTheMissingPageWhoseButtonGoesBackToTheList) {
    const core::Session stored = storedSession(QStringLiteral("gone"), core::SessionStatus::ended);
    auto model = makeModel();
    auto shell = makeShell(*model);
    model->setRoute(app::route::Review{"gone"});
    EXPECT_EQ(pageName(*shell), "review gone");

    model->deleteSession(stored);
    // The route is set again so that the check does not depend on where the deletion itself left
    // it.
    model->setRoute(app::route::Review{"gone"});
    auto* missing = qobject_cast<app::EmptyStateView*>(shell->pageArea()->page());
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->titleLabel()->text(), "Session not found");
    EXPECT_EQ(missing->messageLabel()->text(), "It may have been deleted.");
    ASSERT_NE(missing->actionButton(), nullptr);
    EXPECT_EQ(missing->actionButton()->text(), "Back to sessions");

    missing->actionButton()->click();
    // One click has to move three things together: the model's route, the page on show and the
    // selected sidebar item.
    EXPECT_EQ(model->route(), app::AppRoute(app::route::Sessions{}));
    EXPECT_EQ(pageName(*shell), "sessions");
    EXPECT_TRUE(shell->sidebar()->sessionsItem()->isSelected());
}

// The missing page's button changes the route from inside its own click: the page must still
// exist for the rest of that signal, and be gone once the loop has run.
TEST_F(ShellViewTest, APageThatChangesTheRouteOutlivesItsOwnSignal) {
    auto model = makeModel();
    auto shell = makeShell(*model);
    // An id that was never stored leads to the missing page without deleting anything first.
    model->setRoute(app::route::Review{"never stored"});
    auto* missing = qobject_cast<app::EmptyStateView*>(shell->pageArea()->page());
    ASSERT_NE(missing, nullptr);
    // A QPointer turns null when its widget is destroyed, so the test can ask about the page later
    // without touching freed memory.
    QPointer<QWidget> page = missing;
    bool aliveAfterRouteChange = false;
    // Qt calls slots in the order they were connected, so this one runs after the handler set up
    // with the page, when the route has already changed. The flag starts as false, so the test
    // also fails if the button is destroyed early and this slot is never reached.
    QObject::connect(missing->actionButton(), &QAbstractButton::clicked,
                     [&] { aliveAfterRouteChange = !page.isNull(); });

    missing->actionButton()->click();
    EXPECT_EQ(pageName(*shell), "sessions");
    EXPECT_TRUE(aliveAfterRouteChange);
    // No event loop runs in this test, so the deferred deletions are delivered by hand. The null
    // receiver means those of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
}

TEST_F(ShellViewTest, AStoredSessionDeletedWhileItsPageIsShownTurnsIntoTheMissingPage) {
    const core::Session stored = storedSession(QStringLiteral("x"), core::SessionStatus::ended);
    auto model = makeModel();
    auto shell = makeShell(*model);
    model->setRoute(app::route::Review{"x"});
    // The row is removed directly in the database, so the model knows nothing of it until
    // reload(). The route still names the session, and the page has to change without a new route
    // being set.
    ASSERT_TRUE(database->deleteSession(stored.id));
    model->reload();
    EXPECT_NE(qobject_cast<app::EmptyStateView*>(shell->pageArea()->page()), nullptr);
}

TEST_F(ShellViewTest, BannerLooksFollowTheErrorFlag) {
    auto model = makeModel();
    auto shell = makeShell(*model);
    struct Case {
        bool isError;
        QColor fill;
        QString symbol;
    };
    // An alpha of 209 out of 255 is black at about 82 percent. The second case arrives while the
    // first banner is still up, so banner() has to return the newer one.
    for (const Case& c : {Case{false, QColor(0, 0, 0, 209), "checkmark.circle.fill"},
                          Case{true, app::Theme::danger(), "exclamationmark.triangle.fill"}}) {
        model->show(QStringLiteral("Something happened"), c.isError);
        app::BannerView* banner = shell->pageArea()->banner();
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->fill(), c.fill);
        EXPECT_EQ(banner->symbol(), c.symbol);
        EXPECT_EQ(banner->textLabel()->text(), "Something happened");
        // The banner never takes a click from the page below it.
        EXPECT_TRUE(banner->testAttribute(Qt::WA_TransparentForMouseEvents));
        const QRect rest = shell->pageArea()->bannerRestingGeometry();
        EXPECT_EQ(banner->geometry(), rest);
        // QRect::bottom() is the last row inside the rectangle, one less than top plus height,
        // hence the added 1.
        EXPECT_EQ(rest.bottom() + 1, shell->pageArea()->height() - app::PageArea::bannerBottomMargin);
        // Centres are whole pixels, so an odd width can put the two one pixel apart.
        EXPECT_NEAR(rest.center().x(), shell->pageArea()->width() / 2, 1);
    }
}

TEST_F(ShellViewTest, ALongBannerWrapsWithinItsWidthLimitAndClearsAfterItsWait) {
    auto model = makeModel();
    auto shell = makeShell(*model);
    // Six copies of a 37-character sentence make 222 characters, far too many for a single line.
    model->show(QString(QStringLiteral("The export failed: the disk is full. ")).repeated(6), true);
    app::BannerView* banner = shell->pageArea()->banner();
    ASSERT_NE(banner, nullptr);
    // It uses its whole width before wrapping.
    EXPECT_EQ(banner->width(), app::BannerView::maxWidth);
    EXPECT_GT(banner->height(), 2 * banner->textLabel()->fontMetrics().lineSpacing());
    // The picture is written only when this variable names a folder, so an ordinary run leaves no
    // file behind.
    const QString folder = qEnvironmentVariable("VELMO_RENDER_DIR");
    if (!folder.isEmpty()) {
        renderWidget(*shell).save(QDir(folder).filePath(QStringLiteral("shell-long-error.png")));
    }

    // Moves the fixture's clock on by exactly the error duration instead of waiting. A banner due
    // at that very moment must already be gone.
    time.advance(app::AppModel::errorBannerDuration);
    EXPECT_EQ(shell->pageArea()->banner(), nullptr);
}

TEST_F(ShellViewTest, ABannerSlidesInFromTheBottomEdgeAndTheOneItReplacesSlidesOut) {
    auto model = makeModel();
    auto shell = makeShell(*model);
    // Has to come before the first show(), since the checks below need to catch the banner at the
    // start of its slide.
    app::AnimationTiming::setCurrent(app::AnimationTiming::standard());
    model->show(QStringLiteral("First"));
    // The first banner is destroyed once it has slid out, and the loop below watches for that, so
    // it is held by a QPointer.
    QPointer<app::BannerView> first = shell->pageArea()->banner();
    ASSERT_NE(first, nullptr);
    // A larger y is lower on the screen: the banner starts below its resting place and not yet
    // fully opaque.
    EXPECT_GT(first->y(), shell->pageArea()->bannerRestingGeometry().y());
    EXPECT_LT(first->opacity(), 1);

    model->show(QStringLiteral("Second"), true);
    app::BannerView* second = shell->pageArea()->banner();
    ASSERT_NE(second, first.data());
    QElapsedTimer waited;
    waited.start();
    // Runs events until the old banner is gone and the new one is opaque. The limit of 5000 ms
    // keeps a stuck animation from hanging the test; the checks below then fail instead.
    while ((first || second->opacity() < 1) && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The timing is shared through a static setter, so it is put back before the checks, or later
    // tests would find their banners still moving.
    app::AnimationTiming::setCurrent(app::AnimationTiming::instant());
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second->opacity(), 1);
    EXPECT_EQ(second->geometry(), shell->pageArea()->bannerRestingGeometry());
    // The slide takes a fifth of a second, well inside the banner's own wait.
    EXPECT_EQ(app::AnimationTiming::standard().bannerSlideMs, 200);
}

TEST_F(ShellViewTest, TheAppearancePreferenceSetsTheScheme) {
    auto model = makeModel();
    auto shell = makeShell(*model);
    // The system is dark from here on, so the light row shows that an explicit choice wins over
    // it, and only the last row takes its answer from it.
    systemScheme = app::ColorScheme::dark;
    const std::vector<std::pair<core::ThemeChoice, app::ColorScheme>> table = {
        {core::ThemeChoice::light, app::ColorScheme::light},
        {core::ThemeChoice::dark, app::ColorScheme::dark},
        {core::ThemeChoice::system, app::ColorScheme::dark},
    };
    for (const auto& [choice, scheme] : table) {
        settings.setAppTheme(choice);
        EXPECT_EQ(app::SchemePalette::schemeOf(shell.get()), scheme);
        EXPECT_EQ(app::SchemePalette::schemeOf(shell->sidebar()), scheme);
    }
}

TEST_F(ShellViewTest, RendersInBothSchemes) {
    storedSession(QStringLiteral("r"));
    auto model = makeModel();
    auto shell = makeShell(*model);
    const QString folder = qEnvironmentVariable("VELMO_RENDER_DIR");
    for (const core::ThemeChoice choice : {core::ThemeChoice::light, core::ThemeChoice::dark}) {
        settings.setAppTheme(choice);
        model->setRoute(app::route::Connect{"gone"});
        // Shown anew in each pass, so both pictures include the banner in their own scheme.
        model->show(QStringLiteral("Session deleted"));
        const QImage image = renderWidget(*shell);
        // The sidebar and the page area differ: the sidebar is tinted.
        EXPECT_NE(image.pixelColor(100, 300), image.pixelColor(600, 40));
        if (!folder.isEmpty()) {
            image.save(QDir(folder).filePath(
                QStringLiteral("shell-%1.png").arg(choice == core::ThemeChoice::dark ? "dark" : "light")));
        }
    }
}

} // namespace
} // namespace velmo::test
