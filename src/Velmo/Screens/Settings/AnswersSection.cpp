/*
 * Lets the user choose automatic answers and the default language and length for new sessions. The
 * toggle and the length picker are tied to their settings by bindings, while the language list is
 * handled by hand because its entries come from the model and can change. A pick writes the
 * setting, and a change of the setting or of the model's languages rebuilds the list through
 * refreshLanguages().
 */
#include "Screens/Settings/AnswersSection.h"

#include "Components/LanguageChoice.h"
#include "Components/Metrics.h"
#include "Components/SegmentedPicker.h"
#include "Components/SettingBinding.h"
#include "Components/ToggleSwitch.h"
#include "Model/AppModel.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <Settings/AppSettings.h>

namespace velmo::app {

AnswersSection::AnswersSection(AppModel& model, core::AppSettings& settings, QWidget* parent)
    : SettingsSection(QStringLiteral("Answers"), parent), model_(model), settings_(settings),
      autoAnswer_(new ToggleSwitch(QStringLiteral("Auto Answer"))), language_(new QComboBox),
      length_(new SegmentedPicker(QStringLiteral("Default answer length"))) {
    language_->setAccessibleName(QStringLiteral("Default language"));
    language_->setFixedWidth(240);
    language_->setFont(Metrics().font(13));
    length_->addSegment(QStringLiteral("Brief"));
    length_->addSegment(QStringLiteral("Balanced"));
    length_->addSegment(QStringLiteral("Detailed"));
    addSettingRow(QStringLiteral("bolt"), QStringLiteral("Auto Answer"),
                  QStringLiteral("Answer automatically when the other side finishes a question."),
                  autoAnswer_);
    addSettingRow(QStringLiteral("globe"), QStringLiteral("Default language"),
                  QStringLiteral("Used for new sessions"), language_);
    addSettingRow(QStringLiteral("text.alignleft"), QStringLiteral("Default answer length"),
                  QStringLiteral("Used for new sessions"), length_);

    SettingBinding::bind(autoAnswer_, settings_, core::setting::autoAnswer);
    SettingBinding::bind(length_, settings_, core::setting::defaultAnswerLength);
    // QComboBox emits activated for a choice by the user and not for changes made in code, so
    // rebuilding the list cannot write the setting.
    connect(language_, &QComboBox::activated, this,
            [this](int index) { settings_.setDefaultLanguage(language_->itemData(index).toString()); });
    connect(&settings_, &core::AppSettings::defaultLanguageChanged, this, &AnswersSection::refreshLanguages);
    connect(&model_, &AppModel::languagesChanged, this, &AnswersSection::refreshLanguages);
    refreshLanguages();
}

void AnswersSection::refreshLanguages() {
    const QString current = settings_.defaultLanguage();
    const QList<LanguageChoice> choices = LanguageChoice::make(current, model_.languages());
    // Holds back the combo box's signals until the function returns; clearing and refilling would
    // otherwise announce selections that exist only halfway through the rebuild.
    const QSignalBlocker quiet(language_);
    language_->clear();
    for (const LanguageChoice& choice : choices)
        language_->addItem(choice.title, choice.id);
    // Clearing lost the selection, so it is restored by id instead of by position, which may have
    // shifted. An id that is not in the list gives -1, which leaves nothing selected.
    language_->setCurrentIndex(language_->findData(current));
}

} // namespace velmo::app
