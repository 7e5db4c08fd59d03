#include "Screens/Settings/PracticeSection.h"

#include "Components/ToggleSwitch.h"
#include "Components/ValueStepper.h"

#include <QToolButton>
#include <Settings/AppSettings.h>
#include <algorithm>

namespace velmo::app {

PracticeSection::PracticeSection(core::AppSettings& settings, QWidget* parent)
    : SettingsSection(QStringLiteral("Practice"), parent), settings_(settings),
      questions_(new ValueStepper(QStringLiteral("Practice questions"), 13)),
      autoAdvance_(new ToggleSwitch(QStringLiteral("Continue on silence"))) {
    addSettingRow(QStringLiteral("list.number"), QStringLiteral("Practice questions"),
                  QStringLiteral("How many questions the interviewer asks before wrapping up."), questions_);
    addSettingRow(
        QStringLiteral("timer"), QStringLiteral("Interviewer continues when you stop talking"),
        QStringLiteral("After about four seconds of silence. Turn off to move on only when you press "
                       "Next question."),
        autoAdvance_);

    connect(questions_, &ValueStepper::stepped, this, [this](int steps) {
        settings_.setPracticeQuestionCount(
            std::clamp(settings_.practiceQuestionCount() + steps, fewestQuestions, mostQuestions));
    });
    connect(autoAdvance_, &ToggleSwitch::clicked, this,
            [this](bool on) { settings_.setPracticeAutoAdvance(on); });
    connect(&settings_, &core::AppSettings::changed, this, &PracticeSection::refresh);
    refresh();
}

void PracticeSection::refresh() {
    const qint64 count = settings_.practiceQuestionCount();
    questions_->setLabel(QString::number(count));
    questions_->decrementButton()->setEnabled(count > fewestQuestions);
    questions_->incrementButton()->setEnabled(count < mostQuestions);
    autoAdvance_->setChecked(settings_.practiceAutoAdvance());
}

} // namespace velmo::app
