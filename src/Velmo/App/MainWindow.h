#pragma once

#include "App/MenuCommand.h"
#include "Components/ColorScheme.h"

#include <QMainWindow>
#include <Settings/LocalState.h>
#include <functional>
#include <memory>

namespace velmo::core {
class AppSettings;
} // namespace velmo::core

namespace velmo::app {

class AppModel;
class ShellPages;
class ShellView;

// The main window: the shell of the screens under an in-window menu bar. Closing it only hides
// it, or minimises it while it is kept in the taskbar. Its frame is kept in the preferences store
// and restored on the next launch.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize defaultSize{1000, 690};

    MainWindow(AppModel& model, core::AppSettings& settings, ShellPages& pages,
               std::function<ColorScheme()> systemScheme, std::shared_ptr<core::KeyValueStore> store,
               std::function<void(MenuCommand)> onCommand, QWidget* parent = nullptr);

    ShellView* shell() const { return shell_; }
    // Follows the appearance preference, after it or the desktop's scheme changed.
    void applyAppearance();
    void saveFrame();
    // While nothing else can bring the window back, closing it minimises it to its taskbar entry.
    void setKeptInTaskbar(bool kept) { keptInTaskbar_ = kept; }

signals:
    void minimizedChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    void updateMenus();
    void restoreFrame();

    AppModel& model_;
    core::AppSettings& settings_;
    std::function<ColorScheme()> systemScheme_;
    core::LocalState state_;
    std::function<void(MenuCommand)> onCommand_;
    ShellView* shell_ = nullptr;
    QList<QAction*> liveActions_;
    bool keptInTaskbar_ = false;
};

} // namespace velmo::app
