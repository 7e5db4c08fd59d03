#pragma once

#include "Screens/Settings/SettingsSection.h"

#include <optional>

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class TextLabel;

// The brand mark, the name with the version, and what stays on this computer and what is sent
// where for the engine in use.
class AboutSection final : public SettingsSection {
    Q_OBJECT

public:
    AboutSection(core::AppSettings& settings, const std::optional<QString>& version,
                 QWidget* parent = nullptr);

    QString heading() const;
    QString note() const;

private:
    void refresh();

    core::AppSettings& settings_;
    TextLabel* heading_;
    TextLabel* note_;
};

} // namespace velmo::app
