#include "Screens/Practice/PracticeSetupView.h"

#include "Components/Card.h"
#include "Components/CasePicker.h"
#include "Components/Divider.h"
#include "Components/PlaceholderTextEditor.h"
#include "Components/ProminentButton.h"
#include "Components/SegmentedPicker.h"
#include "Components/SettingRow.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Components/ToggleSwitch.h"
#include "Components/ValueStepper.h"
#include "Screens/Practice/PracticeTexts.h"
#include "Services/Permissions.h"
#include "Settings/AppSettings.h"

#include <Models/EnumCases.h>
#include <Models/EnumText.h>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace velmo::app {

namespace {

constexpr qreal cardPadding = 12;

constexpr int fewestQuestions = 1;
constexpr int mostQuestions = 15;
constexpr int mostCrossQuestions = 3;

// Shows `value` and allows only the steps that stay within `minimum` and `maximum`.
void showValue(ValueStepper* stepper, int value, int minimum, int maximum) {
    stepper->setLabel(QString::number(value));
    stepper->decrementButton()->setEnabled(value > minimum);
    stepper->incrementButton()->setEnabled(value < maximum);
}

} // namespace

PracticeSetupView::PracticeSetupView(core::AppSettings& settings, Permissions& permissions,
                                     core::Session session, std::function<void()> start,
                                     std::function<void()> cancel, QWidget* parent)
    : QWidget(parent), settings_(settings), permissions_(permissions), session_(std::move(session)),
      start_(std::move(start)), cancel_(std::move(cancel)) {
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(16);
    column->addWidget(makeHeading());
    column->addWidget(makeTopics());
    column->addWidget(makeInterviewCard());
    column->addWidget(makeCodingCard());
    column->addWidget(makeButtons());

    connect(&settings_, &core::AppSettings::changed, this, &PracticeSetupView::refresh);
    connect(&permissions_, &Permissions::screenRecordingChanged, this, &PracticeSetupView::refresh);
    refresh();
}

QWidget* PracticeSetupView::makeHeading() {
    auto* heading = new QWidget(this);
    auto* column = new QVBoxLayout(heading);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new TextLabel(QStringLiteral("Practice interview"), 17, QFont::DemiBold, heading));
    auto* intro = new TextLabel(
        QStringLiteral(
            "An AI interviewer asks you questions aloud, cross-questions your answers and, if you like, "
            "gives you a coding problem to solve on your screen. You get feedback when you end the "
            "session."),
        12, QFont::Normal, heading);
    intro->setTone(TextLabel::Tone::secondary);
    intro->setWordWrap(true);
    column->addWidget(intro);
    return heading;
}

QWidget* PracticeSetupView::makeTopics() {
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new TextLabel(QStringLiteral("Topics"), 13, QFont::Medium, block));
    topics_ = new PlaceholderTextEditor(
        QStringLiteral("e.g. Kubernetes, Docker, Jenkins CI/CD, Terraform, Python"), 54, topicsLimit, block);
    topics_->setText(settings_.practiceTopics());
    connect(topics_, &PlaceholderTextEditor::textChanged, &settings_, &core::AppSettings::setPracticeTopics);
    column->addWidget(topics_);
    topicsCaption_ = new TextLabel(QString(), 11.5, QFont::Normal, block);
    topicsCaption_->setTone(TextLabel::Tone::secondary);
    topicsCaption_->setWordWrap(true);
    column->addWidget(topicsCaption_);
    return block;
}

QWidget* PracticeSetupView::makeInterviewCard() {
    auto* card = new Card(cardPadding, this);

    round_ = casePicker<core::PracticeRound>(QStringLiteral("Round"), card);
    connect(round_, &SegmentedPicker::activated, this,
            [this](int index) { settings_.setPracticeRound(core::caseAt<core::PracticeRound>(index)); });
    card->addWidget(
        new SettingRow(QStringLiteral("person.2"), QStringLiteral("Round"), std::nullopt, round_, card));
    card->addWidget(new Divider(1.0, card));

    difficulty_ = casePicker<core::PracticeDifficulty>(QStringLiteral("Difficulty"), card);
    connect(difficulty_, &SegmentedPicker::activated, this, [this](int index) {
        settings_.setPracticeDifficulty(core::caseAt<core::PracticeDifficulty>(index));
    });
    card->addWidget(new SettingRow(QStringLiteral("dial.medium"), QStringLiteral("Difficulty"), std::nullopt,
                                   difficulty_, card));
    card->addWidget(new Divider(1.0, card));

    questions_ = new ValueStepper(QStringLiteral("Questions"), 13, card);
    connect(questions_, &ValueStepper::stepped, this, [this](int steps) {
        settings_.setPracticeQuestionCount(
            std::clamp(int(settings_.practiceQuestionCount()) + steps, fewestQuestions, mostQuestions));
    });
    card->addWidget(new SettingRow(QStringLiteral("list.number"), QStringLiteral("Questions"),
                                   QStringLiteral("Including the opening \"introduce yourself\"."),
                                   questions_, card));
    card->addWidget(new Divider(1.0, card));

    crossQuestions_ = new ValueStepper(QStringLiteral("Cross-questions"), 13, card);
    connect(crossQuestions_, &ValueStepper::stepped, this, [this](int steps) {
        settings_.setPracticeCrossQuestions(
            std::clamp(int(settings_.practiceCrossQuestions()) + steps, 0, mostCrossQuestions));
    });
    crossQuestionsRow_ = new SettingRow(QStringLiteral("arrow.turn.down.right"),
                                        QStringLiteral("Cross-questions"), QString(), crossQuestions_, card);
    card->addWidget(crossQuestionsRow_);
    return card;
}

QWidget* PracticeSetupView::makeCodingCard() {
    auto* card = new Card(cardPadding, this);

    coding_ = new ToggleSwitch(QStringLiteral("Coding exercise"), card);
    connect(coding_, &ToggleSwitch::toggled, &settings_, &core::AppSettings::setPracticeIncludesCoding);
    card->addWidget(new SettingRow(
        QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("Coding exercise"),
        QStringLiteral(
            "After the questions, the interviewer asks you to share your screen and gives you a problem "
            "to solve in your own editor. It looks at your screen only after you press Share screen, to "
            "give hints and ask about your code."),
        coding_, card));

    languageDivider_ = new Divider(1.0, card);
    card->addWidget(languageDivider_);
    language_ = new QComboBox(card);
    language_->setAccessibleName(QStringLiteral("Language"));
    language_->setFixedWidth(140);
    language_->addItems(core::PracticeSetup::codingLanguages());
    connect(language_, &QComboBox::activated, this,
            [this](int index) { settings_.setPracticeCodingLanguage(language_->itemText(index)); });
    languageRow_ = new SettingRow(QStringLiteral("curlybraces"), QStringLiteral("Language"), std::nullopt,
                                  language_, card);
    card->addWidget(languageRow_);

    screenDivider_ = new Divider(1.0, card);
    card->addWidget(screenDivider_);
    auto* allow = new QPushButton(QStringLiteral("Allow access"), card);
    allow->setAutoDefault(false);
    connect(allow, &QPushButton::clicked, &permissions_, &Permissions::requestScreenRecording);
    screenRow_ =
        new SettingRow(QStringLiteral("camera.viewfinder"), QStringLiteral("Screen recording"),
                       QStringLiteral("Needed for the interviewer to see your code. Without it you can still "
                                      "explain your solution aloud."),
                       allow, card);
    card->addWidget(screenRow_);

    card->addWidget(new Divider(1.0, card));
    suggest_ = new ToggleSwitch(QStringLiteral("Suggest answers"), card);
    connect(suggest_, &ToggleSwitch::toggled, &settings_, &core::AppSettings::setAutoAnswer);
    card->addWidget(new SettingRow(
        QStringLiteral("sparkles"), QStringLiteral("Suggest answers while I practise"),
        QStringLiteral(
            "Auto Answer: TalkZaffo also shows a suggested answer to each question, including the coding "
            "problem. Turn off to rely on yourself."),
        suggest_, card));
    return card;
}

QWidget* PracticeSetupView::makeButtons() {
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), buttons);
    cancelButton_->setAutoDefault(false);
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel_(); });
    startButton_ = new ProminentButton(QStringLiteral("Start practice"), Theme::accent(),
                                       ProminentButton::Size::regular, buttons);
    startButton_->setDefault(true);
    connect(startButton_, &QPushButton::clicked, this, [this] { start_(); });
    row->addWidget(cancelButton_);
    row->addWidget(startButton_);
    return buttons;
}

void PracticeSetupView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Screenshots may have become possible outside the application.
    permissions_.refresh();
}

void PracticeSetupView::refresh() {
    topicsCaption_->setText(
        PracticeTexts::topicsCaption(settings_.practiceTopics(), session_.role, session_.briefing));
    round_->setCurrentIndex(core::caseIndex(settings_.practiceRound()));
    difficulty_->setCurrentIndex(core::caseIndex(settings_.practiceDifficulty()));
    {
        const QSignalBlocker blockCoding(coding_);
        const QSignalBlocker blockSuggest(suggest_);
        coding_->setChecked(settings_.practiceIncludesCoding());
        suggest_->setChecked(settings_.autoAnswer());
    }
    showValue(questions_, int(settings_.practiceQuestionCount()), fewestQuestions, mostQuestions);
    showValue(crossQuestions_, int(settings_.practiceCrossQuestions()), 0, mostCrossQuestions);
    crossQuestionsRow_->setCaption(
        PracticeTexts::crossQuestionsCaption(int(settings_.practiceCrossQuestions())));
    // A stored language that is not offered selects nothing.
    language_->setCurrentIndex(language_->findText(settings_.practiceCodingLanguage()));

    const bool coding = settings_.practiceIncludesCoding();
    const bool needsScreen = coding && permissions_.screenRecording() != PermissionState::granted;
    languageDivider_->setVisible(coding);
    languageRow_->setVisible(coding);
    screenDivider_->setVisible(needsScreen);
    screenRow_->setVisible(needsScreen);
}

} // namespace velmo::app
