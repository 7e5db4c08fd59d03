#pragma once

#include "Screens/Settings/SettingsSection.h"

class QGraphicsOpacityEffect;
class QVBoxLayout;

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class AppModel;
class ToggleSwitch;

// The switch for the global shortcuts and the list of every shortcut with its keys, marking
// those the last registration could not grab.
class ShortcutsSection final : public SettingsSection {
    Q_OBJECT

public:
    static constexpr qreal dimmedOpacity = 0.5;

    ShortcutsSection(AppModel& model, core::AppSettings& settings, QWidget* parent = nullptr);

    QWidget* list() const { return list_; }

private:
    void refreshDimming();
    void refreshLines();

    AppModel& model_;
    core::AppSettings& settings_;
    ToggleSwitch* enabled_;
    QWidget* list_;
    QVBoxLayout* lines_;
    QGraphicsOpacityEffect* dimming_;
};

} // namespace velmo::app
