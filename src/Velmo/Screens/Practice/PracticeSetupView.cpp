/*
 * Builds the practice form as a column of heading, topics, two cards and buttons, and ties its
 * controls to the stored settings. Input goes from a control to the settings; their change signals
 * then run the refresh methods, which read the settings again and update captions and row
 * visibility. The screen recording permission feeds the same refresh as the coding switch. The
 * make methods have to run before the first refresh, because they create the widgets the refreshes
 * use.
 */
#include "Screens/Practice/PracticeSetupView.h"

#include "Components/Card.h"
#include "Components/CasePicker.h"
#include "Components/Divider.h"
#include "Components/PlaceholderTextEditor.h"
#include "Components/ProminentButton.h"
#include "Components/SegmentedPicker.h"
#include "Components/SettingBinding.h"
#include "Components/SettingRow.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Components/ToggleSwitch.h"
#include "Components/ValueStepper.h"
#include "Screens/Practice/PracticeTexts.h"
#include "Services/Permissions.h"
#include "Settings/AppSettings.h"

#include <Models/EnumText.h>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo::app {

namespace {

// Shared by both cards, so that their rows line up.
constexpr qreal cardPadding = 12;

// The bounds are handed to the setting bindings together with their steppers. At least one
// question is asked, while zero cross-questions is a valid choice with a caption of its own.
constexpr qint64 fewestQuestions = 1;
constexpr qint64 mostQuestions = 15;
constexpr qint64 fewestCrossQuestions = 0;
constexpr qint64 mostCrossQuestions = 3;

} // namespace

// The order of the make calls is the order on screen. Session and callbacks are moved into
// members, so the body has to use the members and not the emptied parameters.
PracticeSetupView::PracticeSetupView(core::AppSettings& settings, Permissions& permissions,
                                     core::Session session, std::function<void()> start,
                                     std::function<void()> cancel, QWidget* parent)
    : QWidget(parent), settings_(settings), permissions_(permissions), session_(std::move(session)),
      start_(std::move(start)), cancel_(std::move(cancel)) {
    // This is the class constant, which hides QWidget::width() here. With the width fixed, the
    // wrapped labels and the changing rows alter only the height.
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(16);
    column->addWidget(makeHeading());
    column->addWidget(makeTopics());
    column->addWidget(makeInterviewCard());
    column->addWidget(makeCodingCard());
    column->addWidget(makeButtons());

    // The settings' signals drive the refreshes, not the controls' own, so a change made elsewhere
    // while the form is open updates the captions and rows too.
    connect(&settings_, &core::AppSettings::practiceTopicsChanged, this,
            &PracticeSetupView::refreshTopicsCaption);
    connect(&settings_, &core::AppSettings::practiceCrossQuestionsChanged, this,
            &PracticeSetupView::refreshCrossQuestionsCaption);
    connect(&settings_, &core::AppSettings::practiceIncludesCodingChanged, this,
            &PracticeSetupView::refreshCodingRows);
    connect(&permissions_, &Permissions::screenRecordingChanged, this, &PracticeSetupView::refreshCodingRows);
    // The signals report later changes only, so the stored state is applied once by hand. Until
    // this runs, both changing captions are empty and the coding rows are all visible.
    refreshTopicsCaption();
    refreshCrossQuestionsCaption();
    refreshCodingRows();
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
    // The intro is one long sentence block, so it needs word wrap: without it the label would ask
    // for a single line far wider than the form.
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
    // The stored text is loaded before the connection is made, so filling the editor does not
    // write the same text back. From then on each edit goes to the settings, and
    // practiceTopicsChanged brings the caption up to date. Nothing here copies a later settings
    // change back into the editor.
    topics_->setText(settings_.practiceTopics());
    connect(topics_, &PlaceholderTextEditor::textChanged, &settings_, &core::AppSettings::setPracticeTopics);
    column->addWidget(topics_);
    // Created empty; refreshTopicsCaption supplies the text at the end of the constructor.
    topicsCaption_ = new TextLabel(QString(), 11.5, QFont::Normal, block);
    topicsCaption_->setTone(TextLabel::Tone::secondary);
    topicsCaption_->setWordWrap(true);
    column->addWidget(topicsCaption_);
    return block;
}

QWidget* PracticeSetupView::makeInterviewCard() {
    auto* card = new Card(cardPadding, this);

    round_ = casePicker<core::PracticeRound>(QStringLiteral("Round"), card);
    SettingBinding::bind(round_, settings_, core::setting::practiceRound);
    card->addWidget(
        new SettingRow(QStringLiteral("person.2"), QStringLiteral("Round"), std::nullopt, round_, card));
    card->addWidget(new Divider(1.0, card));

    difficulty_ = casePicker<core::PracticeDifficulty>(QStringLiteral("Difficulty"), card);
    SettingBinding::bind(difficulty_, settings_, core::setting::practiceDifficulty);
    card->addWidget(new SettingRow(QStringLiteral("dial.medium"), QStringLiteral("Difficulty"), std::nullopt,
                                   difficulty_, card));
    card->addWidget(new Divider(1.0, card));

    questions_ = new ValueStepper(QStringLiteral("Questions"), 13, card);
    SettingBinding::bind(questions_, settings_, core::setting::practiceQuestionCount, fewestQuestions,
                         mostQuestions);
    // The caption tells the user that the count includes the introduction: 5 stands for the
    // introduction and four more questions.
    card->addWidget(new SettingRow(QStringLiteral("list.number"), QStringLiteral("Questions"),
                                   QStringLiteral("Including the opening \"introduce yourself\"."),
                                   questions_, card));
    card->addWidget(new Divider(1.0, card));

    crossQuestions_ = new ValueStepper(QStringLiteral("Cross-questions"), 13, card);
    SettingBinding::bind(crossQuestions_, settings_, core::setting::practiceCrossQuestions,
                         fewestCrossQuestions, mostCrossQuestions);
    // Given an empty caption instead of std::nullopt, since refreshCrossQuestionsCaption sets the
    // real one as the number changes. The row is kept in a member for that.
    crossQuestionsRow_ = new SettingRow(QStringLiteral("arrow.turn.down.right"),
                                        QStringLiteral("Cross-questions"), QString(), crossQuestions_, card);
    card->addWidget(crossQuestionsRow_);
    return card;
}

QWidget* PracticeSetupView::makeCodingCard() {
    auto* card = new Card(cardPadding, this);

    coding_ = new ToggleSwitch(QStringLiteral("Coding exercise"), card);
    SettingBinding::bind(coding_, settings_, core::setting::practiceIncludesCoding);
    card->addWidget(new SettingRow(
        QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("Coding exercise"),
        QStringLiteral(
            "After the questions, the interviewer asks you to share your screen and gives you a problem "
            "to solve in your own editor. It looks at your screen only after you press Share screen, to "
            "give hints and ask about your code."),
        coding_, card));

    // This divider and the one above the screen recording row are kept in members because they are
    // hidden together with their rows; otherwise two lines would meet with nothing between them.
    languageDivider_ = new Divider(1.0, card);
    card->addWidget(languageDivider_);
    language_ = new QComboBox(card);
    language_->setAccessibleName(QStringLiteral("Language"));
    language_->setFixedWidth(140);
    // The language serves as both the visible text and the item's data.
    for (const QString& language : core::PracticeSetup::codingLanguages())
        language_->addItem(language, language);
    // A stored language that is not offered selects nothing.
    SettingBinding::bind(language_, settings_, core::setting::practiceCodingLanguage);
    languageRow_ = new SettingRow(QStringLiteral("curlybraces"), QStringLiteral("Language"), std::nullopt,
                                  language_, card);
    card->addWidget(languageRow_);

    screenDivider_ = new Divider(1.0, card);
    card->addWidget(screenDivider_);
    auto* allow = new QPushButton(QStringLiteral("Allow access"), card);
    // Push buttons inside a dialog are auto-default and would take over the Enter key while
    // focused. Turning that off leaves Enter to Start practice.
    allow->setAutoDefault(false);
    // The click only asks for access. The row goes away once screenRecordingChanged arrives and
    // the state reads granted.
    connect(allow, &QPushButton::clicked, &permissions_, &Permissions::requestScreenRecording);
    screenRow_ =
        new SettingRow(QStringLiteral("camera.viewfinder"), QStringLiteral("Screen recording"),
                       QStringLiteral("Needed for the interviewer to see your code. Without it you can still "
                                      "explain your solution aloud."),
                       allow, card);
    card->addWidget(screenRow_);

    // Not kept in a member, as the row below it stays visible whether or not coding is on.
    card->addWidget(new Divider(1.0, card));
    suggest_ = new ToggleSwitch(QStringLiteral("Suggest answers"), card);
    // Bound to autoAnswer and not to a practice setting, so switching it here changes the value
    // for everything else that reads that setting.
    SettingBinding::bind(suggest_, settings_, core::setting::autoAnswer);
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
    // Neither button closes a window or checks its callback; closing is up to the callbacks. Both
    // have to be callable, since calling an empty std::function throws std::bad_function_call.
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel_(); });
    startButton_ = new ProminentButton(QStringLiteral("Start practice"), Theme::accent(),
                                       ProminentButton::Size::regular, buttons);
    startButton_->setDefault(true);
    connect(startButton_, &QPushButton::clicked, this, [this] { start_(); });
    row->addWidget(cancelButton_);
    row->addWidget(startButton_);
    return buttons;
}

// The permission is looked up again each time the form is shown. A change comes back through
// screenRecordingChanged and ends in refreshCodingRows.
void PracticeSetupView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Screenshots may have become possible outside the application.
    permissions_.refresh();
}

// Only the topics can change while the form is open; role and briefing come from the session copy
// taken at construction.
void PracticeSetupView::refreshTopicsCaption() {
    topicsCaption_->setText(
        PracticeTexts::topicsCaption(settings_.practiceTopics(), session_.role, session_.briefing));
}

void PracticeSetupView::refreshCrossQuestionsCaption() {
    // The setting is wider than int, but the stepper's range of 0 to 3 fits easily.
    crossQuestionsRow_->setCaption(
        PracticeTexts::crossQuestionsCaption(int(settings_.practiceCrossQuestions())));
}

// Shows each divider with its row. With coding off, all four widgets are hidden, whatever the
// permission. With coding on and access granted, only the language pair shows; with any other
// permission state, the screen recording pair shows as well.
void PracticeSetupView::refreshCodingRows() {
    const bool coding = settings_.practiceIncludesCoding();
    const bool needsScreen = coding && permissions_.screenRecording() != PermissionState::granted;
    languageDivider_->setVisible(coding);
    languageRow_->setVisible(coding);
    screenDivider_->setVisible(needsScreen);
    screenRow_->setVisible(needsScreen);
}

} // namespace velmo::app
