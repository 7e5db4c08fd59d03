/*
 * Sets how many questions a practice interview asks and whether it moves on by itself after
 * silence. Both controls are created, placed in rows and then bound to their settings; nothing
 * else happens after construction.
 */
#include "Screens/Settings/PracticeSection.h"

#include "Components/SettingBinding.h"
#include "Components/ToggleSwitch.h"
#include "Components/ValueStepper.h"

namespace velmo::app {

PracticeSection::PracticeSection(core::AppSettings& settings, QWidget* parent)
    : SettingsSection(QStringLiteral("Practice"), parent),
      questions_(new ValueStepper(QStringLiteral("Practice questions"), 13)),
      autoAdvance_(new ToggleSwitch(QStringLiteral("Continue on silence"))) {
    addSettingRow(QStringLiteral("list.number"), QStringLiteral("Practice questions"),
                  QStringLiteral("How many questions the interviewer asks before wrapping up."), questions_);
    // The caption states the length of the silence as fixed text, so it must be edited by hand if
    // that delay changes.
    addSettingRow(
        QStringLiteral("timer"), QStringLiteral("Interviewer continues when you stop talking"),
        QStringLiteral("After about four seconds of silence. Turn off to move on only when you press "
                       "Next question."),
        autoAdvance_);

    // The stepper's binding also takes the lowest and highest count, which a plain toggle has no
    // need for.
    SettingBinding::bind(questions_, settings, core::setting::practiceQuestionCount, fewestQuestions,
                         mostQuestions);
    SettingBinding::bind(autoAdvance_, settings, core::setting::practiceAutoAdvance);
}

} // namespace velmo::app
