#pragma once

#include "Components/ColorScheme.h"
#include "Model/AppRoute.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class AppModel;
class PageArea;
class ShellPages;
class Sidebar;

// The root of the main window: the sign-in screen while the cloud engine needs a sign-in and there
// is an account to sign in with, otherwise the sidebar beside the page of the model's route, with
// the model's banner floating over the page. It follows the appearance preference.
class ShellView : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumWidth = 900;
    static constexpr int minimumHeight = 620;
    static constexpr int sidebarWidth = 216;

    // `systemScheme` answers the desktop's scheme, used while the preference is "system".
    ShellView(AppModel& model, core::AppSettings& settings, ShellPages& pages,
              std::function<ColorScheme()> systemScheme, QWidget* parent = nullptr);

    // The sign-in screen, while it is shown.
    QWidget* signInPage() const { return signIn_; }
    // None while the sign-in screen is shown.
    Sidebar* sidebar() const { return sidebar_; }
    PageArea* pageArea() const { return pageArea_; }
    ColorScheme scheme() const;
    // Applies the appearance preference again, after the desktop's scheme changed.
    void refreshScheme();

signals:
    // The live card's "End" was pressed; the sidebar is rebuilt with the shell, this signal stays.
    void endLiveRequested();

private:
    // What the route shows: the page, or the missing-session page for a session not found.
    struct PageKey {
        AppRoute route;
        bool found = true;
        bool operator==(const PageKey&) const = default;
    };

    void updateGate();
    void showShell();
    void showSignIn();
    void clearContent();
    void updatePage();
    PageKey currentKey() const;
    QWidget* makePage(const PageKey& key);
    QWidget* makeMissingPage();

    AppModel& model_;
    core::AppSettings& settings_;
    ShellPages& pages_;
    std::function<ColorScheme()> systemScheme_;
    QWidget* content_ = nullptr;
    QWidget* signIn_ = nullptr;
    Sidebar* sidebar_ = nullptr;
    PageArea* pageArea_ = nullptr;
    std::optional<PageKey> shownPage_;
};

} // namespace velmo::app
