#pragma once

#include <QWidget>

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class AppModel;
class LiveCard;
class SidebarItem;
class StatusDot;
class TextLabel;
class ToggleSwitch;

// The navigation column of the main window: the brand, "New session", the three page items, the
// running session's card and a footer with the screen-sharing switch and the engine's state.
class Sidebar : public QWidget {
    Q_OBJECT

public:
    Sidebar(AppModel& model, core::AppSettings& settings, QWidget* parent = nullptr);

    SidebarItem* sessionsItem() const { return sessions_; }
    SidebarItem* backgroundsItem() const { return backgrounds_; }
    SidebarItem* settingsItem() const { return settingsItem_; }
    QWidget* newSessionButton() const { return newSession_; }
    // None while no session is live.
    LiveCard* liveCard() const { return liveCard_; }
    ToggleSwitch* privacySwitch() const { return privacy_; }
    StatusDot* engineDot() const { return engineDot_; }
    TextLabel* engineLabel() const { return engineText_; }
    QString engineHelp() const;

signals:
    // The live card's "End" was pressed.
    void endLiveRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateSelection();
    void updateLiveCard();
    void updateEngineLine();

    AppModel& model_;
    core::AppSettings& settings_;
    QWidget* newSession_;
    SidebarItem* sessions_;
    SidebarItem* backgrounds_;
    SidebarItem* settingsItem_;
    LiveCard* liveCard_ = nullptr;
    int liveCardIndex_;
    ToggleSwitch* privacy_;
    StatusDot* engineDot_;
    TextLabel* engineText_;
    QWidget* engineLine_;
};

} // namespace velmo::app
