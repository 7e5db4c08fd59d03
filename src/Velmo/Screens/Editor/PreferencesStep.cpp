/*
 * Builds the editor's page of answer, language and transcript preferences and keeps it in step
 * with the draft. Each control writes the user's choice to the draft through a setter, and the
 * draft's signals call the matching refresh method, which sets the control and, for format, length
 * and tone, the row's caption. A replaced draft refreshes them all. Auto Answer stands apart: it
 * is bound to the application settings, not to the draft.
 */
#include "Screens/Editor/PreferencesStep.h"

#include "Components/Card.h"
#include "Components/CasePicker.h"
#include "Components/Divider.h"
#include "Components/LimitedTextEdit.h"
#include "Components/Metrics.h"
#include "Components/PlaceholderTextEditor.h"
#include "Components/SectionTitle.h"
#include "Components/SegmentedPicker.h"
#include "Components/SettingBinding.h"
#include "Components/SettingRow.h"
#include "Components/ToggleSwitch.h"
#include "Model/AppModel.h"
#include "Screens/Editor/AnswerCaptions.h"
#include "Screens/Editor/DraftLimits.h"
#include "Screens/Editor/EditorField.h"

#include <Models/EnumCases.h>
#include <QComboBox>
#include <QVBoxLayout>
#include <Settings/AppSettings.h>
#include <algorithm>

namespace velmo::app {

namespace {

// The order of this array is the order of the pop-up's rows: titles are added from it, a chosen
// row is looked up in it, and refreshFormat selects by caseIndex. All three have to agree.
constexpr auto formats = core::allCases<core::AnswerFormat>();

// Keeps the order of the cases, so title i belongs to cases[i].
template <typename E, std::size_t N> QStringList titlesOf(const std::array<E, N>& cases) {
    QStringList titles;
    for (const E value : cases)
        titles << core::title(value);
    return titles;
}

QComboBox* makePopUp(const QString& name, QWidget* parent) {
    auto* picker = new QComboBox(parent);
    picker->setAccessibleName(name);
    picker->setFont(Metrics().font(13));
    return picker;
}

// Puts a divider before each row but the first, so the five rows of the session card get four
// dividers.
Card* makeCard(QWidget* parent, const std::vector<QWidget*>& rows) {
    auto* card = new Card(14, parent);
    card->contentLayout()->setSpacing(10);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            card->addWidget(new Divider(1.0, card));
        card->addWidget(rows[i]);
    }
    return card;
}

} // namespace

// Keeps references to the model, its draft and the settings, so all of them must outlive this
// widget.
PreferencesStep::PreferencesStep(AppModel& model, core::AppSettings& settings, QWidget* parent)
    : QWidget(parent), model_(model), draft_(model.sessionDraft()), settings_(settings) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(new SectionTitle(QStringLiteral("Session"), this));
    layout->addWidget(makeSessionCard());

    // The editor gets the limit of 4,000 characters that DraftLimits sets for this text.
    instructions_ =
        new PlaceholderTextEditor(QStringLiteral("Optional guidance for how answers should be written"), 80,
                                  DraftLimits::extraInstructions, this);
    instructions_->editor()->setAccessibleName(QStringLiteral("AI instructions"));
    connect(instructions_, &PlaceholderTextEditor::textChanged, this,
            [this](const QString& text) { draft_.setExtraInstructions(text); });
    layout->addWidget(new EditorField(
        QStringLiteral("AI instructions"),
        QStringLiteral("Additional guidance, for example \"keep answers under 30 seconds\" or terms to use."),
        instructions_, this));

    layout->addWidget(new SectionTitle(QStringLiteral("Extra"), this));
    layout->addWidget(makeExtraCard());

    // replaced stands for a whole new session and refreshes every draft control; the signals below
    // report one property and touch only its control.
    connect(&draft_, &SessionDraft::replaced, this, &PreferencesStep::refresh);
    connect(&draft_, &SessionDraft::languageChanged, this, &PreferencesStep::refreshLanguages);
    connect(&draft_, &SessionDraft::answerFormatChanged, this, &PreferencesStep::refreshFormat);
    connect(&draft_, &SessionDraft::answerLengthChanged, this, &PreferencesStep::refreshLength);
    connect(&draft_, &SessionDraft::answerToneChanged, this, &PreferencesStep::refreshTone);
    connect(&draft_, &SessionDraft::useSTARChanged, this,
            [this] { star_->setChecked(draft_.session().useSTAR); });
    connect(&draft_, &SessionDraft::saveTranscriptChanged, this,
            [this] { saveTranscript_->setChecked(draft_.session().saveTranscript); });
    connect(&draft_, &SessionDraft::extraInstructionsChanged, this,
            [this] { instructions_->setText(draft_.session().extraInstructions); });
    // The offered languages can change while the page is open, and the pop-up is then rebuilt
    // around the draft's current language.
    connect(&model_, &AppModel::languagesChanged, this, &PreferencesStep::refreshLanguages);
    // Has to come last: it uses the pickers, rows and switches that the two card methods create,
    // and instructions_.
    refresh();
}

QWidget* PreferencesStep::makeSessionCard() {
    language_ = makePopUp(QStringLiteral("Language"), this);
    language_->setFixedWidth(250);
    // activated is emitted only for a choice by the user, not for setCurrentIndex, so
    // refreshLanguages does not write back to the draft.
    connect(language_, &QComboBox::activated, this, [this](int index) {
        // Copied out first, because setLanguage can lead through languageChanged to
        // refreshLanguages, which replaces choices_.
        const QString value = choices_.value(index).id;
        draft_.setLanguage(value);
    });
    auto* languageRow = new SettingRow(QStringLiteral("globe"), QStringLiteral("Language"),
                                       QStringLiteral("The language spoken on the call"), language_, this);

    format_ = makePopUp(QStringLiteral("Answer format"), this);
    // Keeps the pop-up wide enough for its longest title, whichever one is selected.
    format_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    format_->addItems(titlesOf(formats));
    connect(format_, &QComboBox::activated, this,
            [this](int index) { draft_.setAnswerFormat(formats[std::size_t(index)]); });
    // The caption starts empty and is set by refreshFormat, which is why this row is a member. The
    // length and tone rows work the same way, while the language and STAR rows have fixed captions
    // and stay local.
    formatRow_ = new SettingRow(QStringLiteral("list.bullet.rectangle"), QStringLiteral("Answer format"),
                                QString(), format_, this);

    length_ = casePicker<core::AnswerLength>(QStringLiteral("Answer length"), this);
    // caseAt turns the segment's index into a value, and refreshLength goes the other way with
    // caseIndex.
    connect(length_, &SegmentedPicker::activated, this,
            [this](int index) { draft_.setAnswerLength(core::caseAt<core::AnswerLength>(index)); });
    lengthRow_ = new SettingRow(QStringLiteral("text.alignleft"), QStringLiteral("Answer length"), QString(),
                                length_, this);

    tone_ = casePicker<core::AnswerTone>(QStringLiteral("Tone"), this);
    connect(tone_, &SegmentedPicker::activated, this,
            [this](int index) { draft_.setAnswerTone(core::caseAt<core::AnswerTone>(index)); });
    toneRow_ =
        new SettingRow(QStringLiteral("person.wave.2"), QStringLiteral("Tone"), QString(), tone_, this);

    star_ = new ToggleSwitch(QStringLiteral("STAR method"), this);
    // clicked comes from the user, whereas setChecked emits only toggled, so showing the draft's
    // value does not set it again.
    connect(star_, &QAbstractButton::clicked, this, [this](bool on) { draft_.setUseSTAR(on); });
    auto* starRow = new SettingRow(
        QStringLiteral("star"), QStringLiteral("STAR method"),
        QStringLiteral("Shape experience answers as Situation, Task, Action, Result"), star_, this);
    return makeCard(this, {languageRow, formatRow_, lengthRow_, toneRow_, starRow});
}

QWidget* PreferencesStep::makeExtraCard() {
    autoAnswer_ = new ToggleSwitch(QStringLiteral("Auto Answer"), this);
    // The binding connects the switch to the stored setting, so refresh() leaves this switch out
    // and replacing the draft does not affect it.
    SettingBinding::bind(autoAnswer_, settings_, core::setting::autoAnswer);
    auto* autoAnswerRow =
        new SettingRow(QStringLiteral("bolt"), QStringLiteral("Auto Answer"),
                       QStringLiteral("Answer questions automatically as they are asked"), autoAnswer_, this);

    saveTranscript_ = new ToggleSwitch(QStringLiteral("Save transcript"), this);
    connect(saveTranscript_, &QAbstractButton::clicked, this,
            [this](bool on) { draft_.setSaveTranscript(on); });
    auto* transcriptRow = new SettingRow(
        QStringLiteral("tray.and.arrow.down"), QStringLiteral("Save transcript"),
        QStringLiteral("Keep the transcript after the session. Others' consent may be required."),
        saveTranscript_, this);
    return makeCard(this, {autoAnswerRow, transcriptRow});
}

// Brings every control that shows a draft value up to date, whatever it showed before.
void PreferencesStep::refresh() {
    const core::Session& draft = draft_.session();
    refreshLanguages();
    refreshFormat();
    refreshLength();
    refreshTone();
    star_->setChecked(draft.useSTAR);
    saveTranscript_->setChecked(draft.saveTranscript);
    instructions_->setText(draft.extraInstructions);
}

// Selection and caption are set together from one value, so the caption describes the format that
// is selected.
void PreferencesStep::refreshFormat() {
    const core::AnswerFormat format = draft_.session().answerFormat;
    format_->setCurrentIndex(core::caseIndex(format));
    formatRow_->setCaption(AnswerCaptions::format(format));
}

void PreferencesStep::refreshLength() {
    const core::AnswerLength length = draft_.session().answerLength;
    length_->setCurrentIndex(core::caseIndex(length));
    lengthRow_->setCaption(AnswerCaptions::length(length));
}

void PreferencesStep::refreshTone() {
    const core::AnswerTone tone = draft_.session().answerTone;
    tone_->setCurrentIndex(core::caseIndex(tone));
    toneRow_->setCaption(AnswerCaptions::tone(tone));
}

void PreferencesStep::refreshLanguages() {
    const QString& current = draft_.session().languageIdentifier;
    auto choices = LanguageChoice::make(current, model_.languages());
    // The pop-up is emptied and filled only when the choices differ, so picking another language
    // from an unchanged list just moves the selection.
    if (choices != choices_) {
        choices_ = std::move(choices);
        // Emptying and refilling also moves the current row, so the selection is set again below
        // in either case.
        language_->clear();
        for (const LanguageChoice& choice : choices_)
            language_->addItem(choice.title, choice.id);
    }
    // choices_ and the pop-up's rows share one order, so the distance from the start is the row: a
    // match on the third choice gives 2. Without a match it is one past the last row, which
    // QComboBox takes as no selection.
    const auto chosen = std::find_if(choices_.begin(), choices_.end(),
                                     [&](const LanguageChoice& choice) { return choice.id == current; });
    language_->setCurrentIndex(int(chosen - choices_.begin()));
}

} // namespace velmo::app
