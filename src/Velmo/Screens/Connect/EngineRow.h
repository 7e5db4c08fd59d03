#pragma once

#include "Components/SettingRow.h"

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class AppModel;
class ProgressSpinner;
class StatusLabel;

// The engine that writes the answers: what it is, and a spinner while it is checked, then whether
// it is ready.
class EngineRow final : public SettingRow {
    Q_OBJECT

public:
    EngineRow(AppModel& model, core::AppSettings& settings, QWidget* parent = nullptr);

    ProgressSpinner* spinner() const { return spinner_; }
    StatusLabel* statusLabel() const { return status_; }

private:
    void refresh();

    AppModel& model_;
    core::AppSettings& settings_;
    ProgressSpinner* spinner_;
    StatusLabel* status_;
};

} // namespace velmo::app
