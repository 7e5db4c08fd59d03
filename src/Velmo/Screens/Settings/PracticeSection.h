#pragma once

#include "Screens/Settings/SettingsSection.h"

namespace velmo::core {
class AppSettings;
}

namespace velmo::app {

class ToggleSwitch;
class ValueStepper;

// How many questions the practice interviewer asks, and whether it goes on after a silence.
class PracticeSection final : public SettingsSection {
    Q_OBJECT

public:
    explicit PracticeSection(core::AppSettings& settings, QWidget* parent = nullptr);

    static constexpr qint64 fewestQuestions = 1;
    static constexpr qint64 mostQuestions = 15;

private:
    ValueStepper* questions_;
    ToggleSwitch* autoAdvance_;
};

} // namespace velmo::app
