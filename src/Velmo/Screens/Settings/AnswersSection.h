#pragma once

#include "Screens/Settings/SettingsSection.h"

class QComboBox;

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class AppModel;
class SegmentedPicker;
class ToggleSwitch;

// Automatic answers and the language and answer length that new sessions start with.
class AnswersSection final : public SettingsSection {
    Q_OBJECT

public:
    AnswersSection(AppModel& model, core::AppSettings& settings, QWidget* parent = nullptr);

private:
    void refreshLanguages();

    AppModel& model_;
    core::AppSettings& settings_;
    ToggleSwitch* autoAnswer_;
    QComboBox* language_;
    SegmentedPicker* length_;
};

} // namespace velmo::app
