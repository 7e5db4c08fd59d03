/*
 * Switches the main window between the sign-in screen and the shell of sidebar, divider and page
 * area. updateGate decides which of the two is up and builds it only when it is not there yet.
 * Within the shell, updatePage compares a key made from the route and the presence of its session
 * with the key last shown, and asks ShellPages for a new page when they differ. Signals from the
 * settings and the model drive both steps, while banners go straight to the page area.
 */
#include "Screens/Shell/ShellView.h"

#include "Components/EmptyStateView.h"
#include "Components/SchemePalette.h"
#include "Components/Theme.h"
#include "Model/AppModel.h"
#include "Screens/Shell/BannerView.h"
#include "Screens/Shell/PageArea.h"
#include "Screens/Shell/ShellPages.h"
#include "Screens/Shell/Sidebar.h"
#include "Screens/Shell/VerticalDivider.h"

#include <QHBoxLayout>
#include <Settings/AppSettings.h>

namespace velmo::app {

ShellView::ShellView(AppModel& model, core::AppSettings& settings, ShellPages& pages,
                     std::function<ColorScheme()> systemScheme, QWidget* parent)
    : QWidget(parent), model_(model), settings_(settings), pages_(pages),
      systemScheme_(std::move(systemScheme)) {
    setMinimumSize(minimumWidth, minimumHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    refreshScheme();
    // Needs the layout created above, since the content is added through layout().
    updateGate();

    connect(&settings_, &core::AppSettings::appThemeChanged, this, &ShellView::refreshScheme);
    connect(&settings_, &core::AppSettings::engineChanged, this, &ShellView::updateGate);
    connect(&model_, &AppModel::accountChanged, this, &ShellView::updateGate);
    // Three signals lead to updatePage. Because it compares keys first, a change in the library
    // that leaves the key equal does not rebuild the page and lose its local state.
    connect(&model_.navigator(), &Navigator::routeChanged, this, &ShellView::updatePage);
    connect(&model_.library(), &SessionLibrary::sessionsChanged, this, &ShellView::updatePage);
    connect(&model_, &AppModel::liveChanged, this, &ShellView::updatePage);
    connect(&model_, &AppModel::bannerChanged, this, [this] {
        // The sign-in screen has no page area, so nothing is shown there; showShell reads the
        // model's banner when it builds the shell.
        if (pageArea_) {
            pageArea_->setBanner(model_.banner());
        }
    });
}

ColorScheme ShellView::scheme() const {
    switch (settings_.appTheme()) {
    case core::ThemeChoice::light:
        return ColorScheme::light;
    case core::ThemeChoice::dark:
        return ColorScheme::dark;
    case core::ThemeChoice::system:
        break;
    }
    // Reached for the system choice, and light when no function was given to ask for the system's
    // scheme.
    return systemScheme_ ? systemScheme_() : ColorScheme::light;
}

void ShellView::refreshScheme() {
    SchemePalette::apply(this, scheme());
}

void ShellView::updateGate() {
    // The account is tested too because showSignIn dereferences it; without one the shell is shown
    // even if sign-in is needed.
    const bool gated = model_.needsSignIn() && model_.account() != nullptr;
    // signIn_ and sidebar_ tell which side is up, so a signal that leaves the gate as it was
    // rebuilds nothing.
    if (gated && !signIn_) {
        showSignIn();
    } else if (!gated && !sidebar_) {
        showShell();
    }
}

void ShellView::clearContent() {
    // Deleting the content takes the sidebar, page area and page with it, so the pointers into it
    // have to be cleared as well. Resetting the key makes the next updatePage build a page even
    // for an unchanged route.
    delete content_;
    content_ = nullptr;
    signIn_ = nullptr;
    sidebar_ = nullptr;
    pageArea_ = nullptr;
    shownPage_.reset();
}

void ShellView::showSignIn() {
    clearContent();
    signIn_ = pages_.signIn(*model_.account());
    content_ = signIn_;
    // Adding it to the layout also makes this view the parent of the sign-in page.
    layout()->addWidget(content_);
}

void ShellView::showShell() {
    clearContent();
    content_ = new QWidget(this);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar_ = new Sidebar(model_, settings_, content_);
    sidebar_->setFixedWidth(sidebarWidth);
    connect(sidebar_, &Sidebar::endLiveRequested, this, &ShellView::endLiveRequested);
    auto* divider = new VerticalDivider(content_);
    pageArea_ = new PageArea(content_);
    row->addWidget(sidebar_);
    row->addWidget(divider);
    row->addWidget(pageArea_, 1);
    layout()->addWidget(content_);
    // The page goes in before the banner, so the banner's resting place already allows for the
    // page's clearance.
    updatePage();
    pageArea_->setBanner(model_.banner());
}

ShellView::PageKey ShellView::currentKey() const {
    const AppRoute& route = model_.route();
    PageKey key{route};
    if (const auto* connect = std::get_if<route::Connect>(&route)) {
        // Connect and Review are the routes that name a session. Keeping its presence in the key
        // means that deleting the session changes the key, and so replaces the open page, though
        // the route stays the same.
        key.found = model_.session(connect->sessionID).has_value();
    } else if (const auto* review = std::get_if<route::Review>(&route)) {
        key.found = model_.session(review->sessionID).has_value();
    }
    return key;
}

void ShellView::updatePage() {
    // While the sign-in screen is up there is nowhere to put a page; showShell calls this again
    // once there is.
    if (!pageArea_) {
        return;
    }
    const PageKey key = currentKey();
    if (shownPage_ == key) {
        return;
    }
    // Stored before the page is built, so a nested call with the same key returns early.
    shownPage_ = key;
    pageArea_->setPage(makePage(key));
}

QWidget* ShellView::makePage(const PageKey& key) {
    // Tested first because the Connect and Review branches below dereference the session without
    // asking again.
    if (!key.found) {
        return makeMissingPage();
    }
    return std::visit(
        [this](const auto& route) -> QWidget* {
            using Route = std::decay_t<decltype(route)>;
            // decltype(route) is a reference to const, so without the decay above no comparison
            // would match and every route would end in the last branch.
            if constexpr (std::is_same_v<Route, route::Connect>) {
                return pages_.connect(*model_.session(route.sessionID));
            } else if constexpr (std::is_same_v<Route, route::Review>) {
                return pages_.review(*model_.session(route.sessionID));
            } else if constexpr (std::is_same_v<Route, route::Sessions>) {
                return pages_.sessions();
            } else if constexpr (std::is_same_v<Route, route::Editor>) {
                return pages_.editor();
            } else if constexpr (std::is_same_v<Route, route::Backgrounds>) {
                return pages_.backgrounds();
            } else {
                // The last branch takes whatever the tests above leave, so a route type added
                // without a test of its own would open the settings.
                return pages_.settings();
            }
        },
        key.route);
}

QWidget* ShellView::makeMissingPage() {
    // The button replaces the very page it sits on by changing the route. That works because
    // PageArea::setPage delays the deletion until the button's handler has returned.
    return new EmptyStateView(QStringLiteral("questionmark.folder"), QStringLiteral("Session not found"),
                              QStringLiteral("It may have been deleted."), QStringLiteral("Back to sessions"),
                              [this] { model_.setRoute(route::Sessions{}); });
}

} // namespace velmo::app
