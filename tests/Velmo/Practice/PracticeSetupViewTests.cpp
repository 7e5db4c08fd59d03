/*
 * Shows the practice setup view on in-memory settings and works its controls by clicking and
 * typing. Most changes are checked through a second settings object built from the same store,
 * which shows that they were written and not merely held in memory. Start and Cancel come back
 * through callbacks that the fixture counts. Permissions rest on a scripted backend, and the
 * desktop session given to them decides whether the screen recording row can appear.
 */
#include "Components/PlaceholderTextEditor.h"
#include "Components/ProminentButton.h"
#include "Components/SchemePalette.h"
#include "Components/SegmentedPicker.h"
#include "Components/SettingRow.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Components/ToggleSwitch.h"
#include "Components/ValueStepper.h"
#include "Screens/Practice/PracticeSetupSheet.h"
#include "Screens/Practice/PracticeSetupView.h"
#include "Services/Permissions.h"
#include "Settings/AppSettings.h"
#include "Settings/InMemoryStore.h"
#include "Support/ScriptedPermissionsBackend.h"
#include "Support/WidgetImage.h"
#include "support/QStringPrinter.h"
#include "support/VirtualTime.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace velmo::test {
namespace {

class PracticeSetupViewTest : public testing::Test {
protected:
    std::unique_ptr<app::PracticeSetupView>
    makeView(app::DesktopSession desktopSession = app::DesktopSession::x11) {
        auto view = std::make_unique<app::PracticeSetupView>(
            settings, permissionsOf(desktopSession), session, [this] { ++started; }, [this] { ++cancelled; });
        // A child widget reports itself visible only while its window is shown, so the checks on
        // rows would all read false without this.
        view->show();
        return view;
    }

    // Kept to the end of the test, since every view made in it holds on to its permissions.
    app::Permissions& permissionsOf(app::DesktopSession desktopSession) {
        // Each entry sits behind its own pointer, so the reference returned stays valid when the
        // vector grows for the next view.
        permissions.push_back(std::make_unique<app::Permissions>(
            std::make_unique<ScriptedPermissionsBackend>(std::make_shared<ScriptedDesktop>()), store, time,
            desktopSession));
        return *permissions.back();
    }

    // The preferences as a new launch reads them from the store.
    core::AppSettings reloaded() const { return core::AppSettings(store); }

    VirtualTime time;
    std::shared_ptr<core::InMemoryStore> store = std::make_shared<core::InMemoryStore>();
    core::AppSettings settings{store};
    // Declared after `time`, so the entries are destroyed before the clock they were given.
    std::vector<std::unique_ptr<app::Permissions>> permissions;
    core::Session session;
    int started = 0;
    int cancelled = 0;
};

TEST_F(PracticeSetupViewTest, TopicsAreCutToSixHundredCharactersAndCaptionedAsTyped) {
    // The caption for an empty field depends on whether the session has a role, so the role is set
    // before the view is made.
    session.role = QStringLiteral("Platform engineer");
    const auto view = makeView();
    EXPECT_EQ(view->topicsCaptionLabel()->text(),
              "Leave empty to be asked about the role and job description of this session.");
    auto* editor = view->topicsEditor();
    EXPECT_EQ(editor->limit(), 600);

    editor->setText(QStringLiteral("Kubernetes, Docker"));
    EXPECT_EQ(reloaded().practiceTopics(), "Kubernetes, Docker");
    EXPECT_EQ(view->topicsCaptionLabel()->text(),
              "The interviewer takes these in turn, separated by commas.");

    // Each flag is one character however many code units it takes.
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    // A flag is two code points of two UTF-16 units each. 650 flags are 2600 units, and the 600
    // that are kept are 2400; a limit that counted units would leave only 150 flags.
    editor->setText(flag.repeated(650));
    EXPECT_EQ(settings.practiceTopics(), flag.repeated(600));
    EXPECT_EQ(reloaded().practiceTopics(), flag.repeated(600));

    // Blanks and line breaks alone count as empty for the caption.
    editor->setText(QStringLiteral("  \n "));
    EXPECT_EQ(view->topicsCaptionLabel()->text(),
              "Leave empty to be asked about the role and job description of this session.");
    session.role.clear();
    // With the role gone, a new view has nothing from the session to point to, and its caption
    // speaks of the role in general.
    const auto general = makeView();
    EXPECT_EQ(general->topicsCaptionLabel()->text(),
              "Separate topics with commas. Leave empty to be asked about the role in general.");
}

TEST_F(PracticeSetupViewTest, TheSteppersKeepToTheirRangesAndStoreEachStep) {
    const auto view = makeView();
    app::ValueStepper* questions = view->questionsStepper();
    app::ValueStepper* cross = view->crossQuestionsStepper();
    EXPECT_EQ(questions->label(), QString::number(settings.practiceQuestionCount()));
    // The kit's stepper, not a spin box with arrows.
    EXPECT_TRUE(view->findChildren<QAbstractSpinBox*>().isEmpty());

    // Each press is one step; at either end the button that would leave the range is off.
    const auto press = [](QToolButton* button, int times) {
        // The loop ends as soon as the button goes off, so `times` only has to be large enough.
        // From 1 to 15 is 14 steps, and 20 presses reach either end from any start.
        for (int i = 0; i < times && button->isEnabled(); ++i)
            button->click();
    };
    press(questions->incrementButton(), 20);
    EXPECT_EQ(reloaded().practiceQuestionCount(), 15);
    EXPECT_EQ(questions->label(), QStringLiteral("15"));
    EXPECT_FALSE(questions->incrementButton()->isEnabled());
    press(questions->decrementButton(), 20);
    EXPECT_EQ(reloaded().practiceQuestionCount(), 1);
    EXPECT_FALSE(questions->decrementButton()->isEnabled());

    const std::pair<int, QString> captions[] = {
        {3, QStringLiteral("Up to 3 follow-ups on each answer, digging into what you said.")},
        {1, QStringLiteral("Up to 1 follow-up on each answer, digging into what you said.")},
        {0, QStringLiteral("No follow-ups: one answer per question.")},
    };
    // Five presses are more than the range of 0 to 3 needs, so the captions below start from 3
    // whatever the default is.
    press(cross->incrementButton(), 5);
    for (const auto& [value, caption] : captions) {
        // The presses are the distance from the stored value to the wanted one: 3 - 3 = 0 for the
        // first caption, then 3 - 1 = 2, then 1 - 0 = 1. The cases must therefore run downwards.
        press(cross->decrementButton(), int(reloaded().practiceCrossQuestions()) - value);
        EXPECT_EQ(reloaded().practiceCrossQuestions(), value);
        EXPECT_EQ(cross->label(), QString::number(value));
        EXPECT_EQ(view->crossQuestionsRow()->captionLabel()->text(), caption);
    }
    EXPECT_FALSE(cross->decrementButton()->isEnabled());
    press(cross->incrementButton(), 5);
    EXPECT_EQ(reloaded().practiceCrossQuestions(), 3);
}

TEST_F(PracticeSetupViewTest, RoundAndDifficultyArePickedFromTheirCases) {
    const auto view = makeView();
    auto* round = view->roundPicker();
    auto* difficulty = view->difficultyPicker();
    EXPECT_EQ(round->segment(0)->text(), "Technical");
    EXPECT_EQ(round->segment(1)->text(), "Behavioural");
    EXPECT_EQ(round->segment(2)->text(), "Mixed");
    EXPECT_EQ(difficulty->segment(0)->text(), "Easy");
    EXPECT_EQ(difficulty->segment(1)->text(), "Medium");
    EXPECT_EQ(difficulty->segment(2)->text(), "Hard");

    // Segment positions stand for the cases: 1 is behavioural and 2 is hard.
    round->segment(1)->click();
    difficulty->segment(2)->click();
    EXPECT_EQ(reloaded().practiceRound(), core::PracticeRound::behavioural);
    EXPECT_EQ(reloaded().practiceDifficulty(), core::PracticeDifficulty::hard);
    // The other direction: a change made in the settings, not by a click, has to move the picker
    // of the view that is already open.
    settings.setPracticeRound(core::PracticeRound::mixed);
    EXPECT_EQ(round->currentIndex(), 2);
}

TEST_F(PracticeSetupViewTest, TheCodingRowsComeAndGoWithTheSwitchAndThePermission) {
    struct Case {
        app::DesktopSession desktop;
        bool coding;
        bool language;
        bool screen;
    };
    // The language row follows the coding switch alone. The screen recording row needs both coding
    // and a Wayland session, so on X11 it stays hidden even with coding on.
    const Case cases[] = {
        {app::DesktopSession::x11, false, false, false},
        {app::DesktopSession::wayland, false, false, false},
        {app::DesktopSession::x11, true, true, false},
        {app::DesktopSession::wayland, true, true, true},
    };
    for (const auto& c : cases) {
        // Set before the view is made, so these cases check how the rows start out. The part after
        // the loop clicks the switch in an open view and checks that they appear there too.
        settings.setPracticeIncludesCoding(c.coding);
        const auto view = makeView(c.desktop);
        EXPECT_EQ(view->codingSwitch()->isChecked(), c.coding);
        EXPECT_EQ(view->languageRow()->isVisible(), c.language);
        EXPECT_EQ(view->screenRecordingRow()->isVisible(), c.screen);
    }

    settings.setPracticeIncludesCoding(false);
    const auto view = makeView(app::DesktopSession::wayland);
    view->codingSwitch()->click();
    EXPECT_TRUE(reloaded().practiceIncludesCoding());
    EXPECT_TRUE(view->languageRow()->isVisible());
    EXPECT_TRUE(view->screenRecordingRow()->isVisible());
    // Refused: the row stays with its button.
    qobject_cast<QPushButton*>(view->screenRecordingRow()->trailing())->click();
    EXPECT_TRUE(view->screenRecordingRow()->isVisible());
}

TEST_F(PracticeSetupViewTest, TheLanguageListHasTheNineLanguages) {
    // Chosen before the view is made, to see that the list opens on the stored language and not on
    // its first entry.
    settings.setPracticeCodingLanguage(QStringLiteral("Go"));
    const auto view = makeView();
    QComboBox* language = view->languagePicker();
    QStringList offered;
    for (int i = 0; i < language->count(); ++i)
        offered << language->itemText(i);
    EXPECT_EQ(offered,
              (QStringList{"Python", "Java", "JavaScript", "TypeScript", "C++", "C#", "Go", "SQL", "Bash"}));
    EXPECT_EQ(language->currentText(), "Go");
    // Changing the index from code does not make QComboBox emit `activated`, which is kept for a
    // choice by the user. The signal is emitted by hand to stand for that choice; index 4 is C++,
    // counted from 0.
    language->setCurrentIndex(4);
    emit language->activated(4);
    EXPECT_EQ(reloaded().practiceCodingLanguage(), "C++");
}

TEST_F(PracticeSetupViewTest, SuggestAnswersIsTheGeneralAutomaticAnswerPreference) {
    // Starts from on, so that the click has something to turn off.
    settings.setAutoAnswer(true);
    const auto view = makeView();
    EXPECT_TRUE(view->suggestSwitch()->isChecked());
    view->suggestSwitch()->click();
    EXPECT_FALSE(reloaded().autoAnswer());
    EXPECT_FALSE(store->value(QStringLiteral("ai.autoAnswer")).toBool());
}

TEST_F(PracticeSetupViewTest, CancelAndStartOnlyHandBack) {
    const auto view = makeView();
    // The count is set after the view was made, so reaching 9 also shows that the stepper goes on
    // from the new value and not from the one it opened with.
    settings.setPracticeQuestionCount(8);
    view->questionsStepper()->incrementButton()->click();
    view->cancelButton()->click();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(started, 0);
    // Cancel takes nothing back: each step is stored when it is made, so 8 + 1 = 9 remains.
    EXPECT_EQ(reloaded().practiceQuestionCount(), 9);
    view->startButton()->click();
    EXPECT_EQ(started, 1);
    // Pressing Start does not lock the view. Both buttons stay usable, and what happens next is
    // left to the callback.
    EXPECT_TRUE(view->startButton()->isEnabled());
    EXPECT_TRUE(view->cancelButton()->isEnabled());
    // The sheet never writes the auto-advance preference.
    EXPECT_FALSE(store->value(QStringLiteral("practice.autoAdvance")).isValid());
}

TEST_F(PracticeSetupViewTest, RendersInBothSchemes) {
    // When the variable is not set, no pictures are saved, but the checks on width and background
    // still run.
    const QString folder = qEnvironmentVariable("VELMO_RENDER_DIR");
    session.role = QStringLiteral("Platform engineer");
    for (const auto scheme : {app::ColorScheme::light, app::ColorScheme::dark}) {
        for (const bool coding : {true, false}) {
            settings.setPracticeIncludesCoding(coding);
            // Wayland is used so that the pictures with coding include the screen recording row as
            // well. The callbacks are empty because nothing is clicked.
            app::PracticeSetupSheet sheet(
                settings, permissionsOf(app::DesktopSession::wayland), session, [] {}, [] {}, nullptr);
            app::SchemePalette::apply(&sheet, scheme);
            sheet.show();
            const QImage image = renderWidget(sheet);
            EXPECT_EQ(sheet.width(), app::PracticeSetupView::width);
            // The pixel close to the corner is expected to show bare background, so it tells
            // whether the sheet took on the scheme. Colours are compared as near, not as equal.
            EXPECT_TRUE(colorsNear(image.pixelColor(2, 2), app::Theme::windowBackground().resolved(scheme)));
            if (!folder.isEmpty())
                image.save(
                    QDir(folder).filePath(QStringLiteral("practice-%1-%2.png")
                                              .arg(coding ? "coding" : "plain")
                                              .arg(scheme == app::ColorScheme::dark ? "dark" : "light")));
        }
    }
}

} // namespace
} // namespace velmo::test
