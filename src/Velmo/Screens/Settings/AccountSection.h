#pragma once

#include "Screens/Settings/SettingsSection.h"

namespace velmo::app {

class AppModel;
class SettingRow;

// The signed-in address with a way to sign out; shown only while someone is signed in.
class AccountSection final : public SettingsSection {
    Q_OBJECT

public:
    explicit AccountSection(AppModel& model, QWidget* parent = nullptr);

private:
    void refresh();

    AppModel& model_;
    SettingRow* row_;
    QPushButton* signOut_;
};

} // namespace velmo::app
