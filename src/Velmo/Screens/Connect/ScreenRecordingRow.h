#pragma once

#include "Components/SettingRow.h"

class QPushButton;

namespace velmo::app {

class Permissions;
class StatusLabel;

// Screenshots: a request button until they are allowed, then "Allowed".
class ScreenRecordingRow final : public SettingRow {
    Q_OBJECT

public:
    explicit ScreenRecordingRow(Permissions& permissions, QWidget* parent = nullptr);

    QPushButton* allowButton() const { return allow_; }
    StatusLabel* allowedLabel() const { return allowed_; }

private:
    void refresh();

    Permissions& permissions_;
    QPushButton* allow_;
    StatusLabel* allowed_;
};

} // namespace velmo::app
