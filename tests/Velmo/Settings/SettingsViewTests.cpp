#include "../App/AppModelFixture.h"
#include "Components/ProminentButton.h"
#include "Components/SchemePalette.h"
#include "Components/SegmentedPicker.h"
#include "Components/SettingRow.h"
#include "Components/TextLabel.h"
#include "Components/ToggleSwitch.h"
#include "Components/ValueStepper.h"
#include "Screens/Settings/AboutSection.h"
#include "Screens/Settings/AudioSection.h"
#include "Screens/Settings/DataSection.h"
#include "Screens/Settings/GeneralSection.h"
#include "Screens/Settings/SettingsSection.h"
#include "Screens/Settings/SettingsView.h"
#include "Screens/Settings/ShortcutsSection.h"
#include "Screens/SignIn/ButtonSpinner.h"
#include "Support/WidgetImage.h"

#include <Live/AudioCapturing.h>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>

namespace velmo::test {
namespace {

using namespace Qt::StringLiterals;

// The page and the test hold the same object, so a test can change the answer after the page has
// been built.
class RecordingFolderOpener final : public app::FolderOpener {
public:
    bool open(const QString& path) override {
        // The path is recorded before the answer is given, so a refused request is listed too.
        opened.push_back(path);
        return accepts;
    }
    QStringList opened;
    bool accepts = true;
};

// A system-audio tap that starts and stays silent, or that cannot start.
class QuietTap final : public core::AudioCapturing {
public:
    explicit QuietTap(bool starts) : starts_(starts) {}
    // Both handlers are dropped, so a started tap never delivers sound or an interruption. A check
    // that listens to it can therefore end only by its time limit.
    core::Expected<void, core::AudioCaptureError> start(Handler, InterruptionHandler) override {
        if (!starts_)
            return core::Unexpected{core::AudioCaptureError{u"Finding the output device"_s, 0}};
        return {};
    }
    void stop() override {}

private:
    bool starts_;
};

// State shared between a test and the backend. The backend itself is moved into Permissions, so
// this is the handle through which a test still changes the desktop or reads the count.
struct Desktop {
    std::optional<bool> microphone;
    bool tapStarts = true;
    int soundSettingsOpened = 0;
};

// Reads the shared state at each call and keeps no copy, so a change made by a test counts from
// the next question on.
class DesktopBackend final : public app::PermissionsBackend {
public:
    explicit DesktopBackend(std::shared_ptr<Desktop> desktop) : desktop_(std::move(desktop)) {}
    std::optional<bool> hasMicrophone() override { return desktop_->microphone; }
    std::unique_ptr<core::AudioCapturing> makeSystemAudioTap() override {
        // The tap takes the flag as it is now; changing it later affects only taps made
        // afterwards.
        return std::make_unique<QuietTap>(desktop_->tapStarts);
    }
    void playCheckSound() override {}
    std::optional<QString> openSoundSettings() override {
        // Counts the request and opens nothing, so the tests leave the real desktop alone.
        ++desktop_->soundSettingsOpened;
        return std::nullopt;
    }

private:
    std::shared_ptr<Desktop> desktop_;
};

// Sends the event straight to the widget and returns once it is handled, so the result can be
// checked on the next line. The widget needs neither focus nor an active window.
void press(QWidget* widget, Qt::Key key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
}

// Adds the page and its surroundings to the model fixture. Lookups work on the current view, so
// pointers they return are of no use once the view has been reset or replaced.
class SettingsViewTest : public AppModelFixture {
protected:
    // An existing model is kept, so a test can prepare one before the page is built. A test that
    // needs the model made anew, for instance with another account, has to reset it before calling
    // this again.
    void show(bool trayAvailable = true, std::optional<QString> version = u"3.1.4"_s) {
        if (!model)
            model = makeModel();
        // The new page is built before the assignment destroys an old one. Tests that show the
        // page twice reset the view first, so that two pages are not alive over the same model.
        view = std::make_unique<app::SettingsView>(
            *model, settings, permissions,
            app::SettingsEnvironment{.trayAvailable = trayAvailable,
                                     .folders = folders,
                                     .inputDevices = [this] { return devices; },
                                     .quit = [this] { ++quits; },
                                     .version = std::move(version)});
        view->resize(760, 900);
        view->show();
        // Lets events posted while showing, such as layout requests, be handled before a test
        // measures or clicks.
        QApplication::processEvents();
    }

    // Visibility is judged relative to the page, so a section that is merely scrolled out of sight
    // still counts. The titles come in the order in which the page lists its sections.
    QStringList visibleSectionTitles() const {
        QStringList titles;
        for (const app::SettingsSection* section : view->sections())
            if (section->isVisibleTo(view.get()))
                titles.push_back(section->title());
        return titles;
    }

    // The widget type is part of the search, and the first match wins. A miss records a failure
    // with the name but does not end the test, so a caller that dereferences the result at once
    // relies on the name being there.
    template <typename W> W* named(const QString& name) const {
        for (W* widget : view->findChildren<W*>())
            if (widget->accessibleName() == name)
                return widget;
        ADD_FAILURE() << name.toStdString();
        return nullptr;
    }
    app::ToggleSwitch* switchNamed(const QString& name) const { return named<app::ToggleSwitch>(name); }
    app::SegmentedPicker* picker(const QString& name) const { return named<app::SegmentedPicker>(name); }
    QComboBox* combo(const QString& name) const { return named<QComboBox>(name); }
    app::ValueStepper* stepper(const QString& name) const { return named<app::ValueStepper>(name); }

    // Hidden buttons are found as well, so finding one says nothing about whether the user sees
    // it; shown() tells that. Passing a widget narrows the search, which is needed where several
    // rows, or the page and its dialog, hold buttons with the same text.
    QPushButton* button(const QString& text, QWidget* within = nullptr) const {
        for (QPushButton* candidate : (within ? within : view.get())->findChildren<QPushButton*>())
            if (candidate->text() == text)
                return candidate;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }

    // Goes by the title label, which separates the row from a control inside it that has the same
    // accessible name.
    app::SettingRow* row(const QString& title) const {
        for (app::SettingRow* candidate : view->findChildren<app::SettingRow*>())
            if (candidate->titleLabel()->text() == title)
                return candidate;
        ADD_FAILURE() << title.toStdString();
        return nullptr;
    }
    QString caption(const QString& title) const { return row(title)->captionLabel()->text(); }
    // Accepts null and answers false, so a failed lookup can be passed on directly.
    bool shown(QWidget* widget) const { return widget && widget->isVisibleTo(view.get()); }

    QStringList comboTexts(QComboBox* box) const {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts.push_back(box->itemText(i));
        return texts;
    }

    // Renders a part of the page in its current state, to be looked at.
    static void saveState(QWidget* widget, const QString& name) {
        // The folder is shared by all pictures, and a picture of the same name is replaced on the
        // next run. Nothing is compared with them.
        const QString folder = QDir::temp().filePath(u"velmo-settings"_s);
        QDir().mkpath(folder);
        renderWidget(*widget).save(QDir(folder).filePath(name + u".png"_s));
    }

    // Chooses the entry after the current one as a user does, with the arrow key.
    static void chooseNext(QComboBox* box) { press(box, Qt::Key_Down); }

    // Has to stand before permissions, whose initialiser hands this pointer to the backend:
    // members are initialised in the order they are declared.
    std::shared_ptr<Desktop> desktop = std::make_shared<Desktop>();
    app::Permissions permissions{std::make_unique<DesktopBackend>(desktop), store, time,
                                 app::DesktopSession::x11};
    std::shared_ptr<RecordingFolderOpener> folders = std::make_shared<RecordingFolderOpener>();
    std::vector<core::AudioInputDevice> devices;
    int quits = 0;
    // Declared before the view, so the view, which is built over the model, is destroyed first.
    std::unique_ptr<app::AppModel> model;
    std::unique_ptr<app::SettingsView> view;
};

TEST_F(SettingsViewTest, SectionsStandInOrderWithTheAccountOnlyWhileSignedIn) {
    // The sections expected whether or not anyone is signed in; the account section is put in
    // front of them.
    const QStringList always = {u"General"_s, u"Audio"_s,     u"Answers"_s, u"Practice"_s,
                                u"Overlay"_s, u"Shortcuts"_s, u"Data"_s,    u"About"_s};
    show();
    EXPECT_EQ(visibleSectionTitles(), always);
    // The page goes before the model it was built over. The model is dropped too, so that the next
    // show() makes one after the signed-in account exists.
    view.reset();
    model.reset();

    makeAccount(signedIn(u"a"_s));
    show();
    EXPECT_EQ(visibleSectionTitles(), QStringList{u"Account"_s} + always);
    EXPECT_NE(row(u"me@example.com"_s), nullptr);

    button(u"Sign out"_s)->click();
    // Asserted because the next line takes the first request from the list. The test answers that
    // request itself, and the page then has to drop the account section without being shown again.
    ASSERT_EQ(accountTransport->to(u"auth/v1/logout"_s).size(), 1u);
    FakeAccountTransport::reply(accountTransport->to(u"auth/v1/logout"_s).front(), 204, "");
    EXPECT_FALSE(account->isSignedIn());
    EXPECT_EQ(visibleSectionTitles(), always);
}

TEST_F(SettingsViewTest, SigningOutWaitsForTheLiveSessionToEnd) {
    makeAccount(signedIn(u"a"_s));
    show();
    QPushButton* signOut = button(u"Sign out"_s);
    EXPECT_TRUE(signOut->isEnabled());
    EXPECT_EQ(signOut->toolTip(), u"Sign out of TalkZaffo on this computer."_s);

    // The button follows the model while the page is open: starting a session disables it and
    // changes the tooltip, and ending the session enables it again.
    model->setLive(liveOf(storedSession(u"s"_s)));
    EXPECT_FALSE(signOut->isEnabled());
    EXPECT_EQ(signOut->toolTip(), u"End the live session first."_s);
    model->setLive(nullptr);
    EXPECT_TRUE(signOut->isEnabled());
}

TEST_F(SettingsViewTest, EverySwitchWritesItsPreference) {
    show();
    // Each row pairs the name of a switch with the getter of the preference it must write, so a
    // switch wired to another preference fails under its own name.
    const struct {
        QString name;
        std::function<bool()> stored;
    } switches[] = {
        {u"Hide from screen sharing"_s, [this] { return settings.hideFromScreenShare(); }},
        {u"Meeting detection"_s, [this] { return settings.detectMeetings(); }},
        {u"Show in the taskbar"_s, [this] { return settings.showDockIcon(); }},
        {u"Show in the system tray"_s, [this] { return settings.showMenuBarIcon(); }},
        {u"Remove repeated speech"_s, [this] { return settings.suppressEcho(); }},
        {u"Voice processing"_s, [this] { return settings.voiceProcessing(); }},
        {u"Auto Answer"_s, [this] { return settings.autoAnswer(); }},
        {u"Continue on silence"_s, [this] { return settings.practiceAutoAdvance(); }},
        {u"Global shortcuts"_s, [this] { return settings.globalShortcutsEnabled(); }},
    };
    for (const auto& s : switches) {
        app::ToggleSwitch* control = switchNamed(s.name);
        ASSERT_NE(control, nullptr);
        // Starts from whatever is stored, so no default is assumed here. Two clicks take, for
        // example, true to false and back to true, which covers both directions and leaves the
        // preference as it was for the next row.
        const bool before = s.stored();
        EXPECT_EQ(control->isChecked(), before) << s.name.toStdString();
        control->click();
        EXPECT_EQ(s.stored(), !before) << s.name.toStdString();
        control->click();
        EXPECT_EQ(s.stored(), before) << s.name.toStdString();
    }
    // The opposite direction: a value written outside the page has to appear on the switch.
    settings.setAutoAnswer(true);
    EXPECT_TRUE(switchNamed(u"Auto Answer"_s)->isChecked());
}

// Moving the overlay writes its offset many times a second; no section shows it.
TEST_F(SettingsViewTest, AControlIsShownAgainOnlyWhenItsOwnPreferenceChanges) {
    show();
    // Each row brings a control out of step with its preference, and the last function tells
    // whether it has been brought back. The widget is used as a marker: as long as it stays wrong,
    // the page has not refreshed it.
    const struct {
        QString name;
        std::function<void()> disturb;
        std::function<bool()> showsStored;
    } controls[] = {
        {u"Meeting detection"_s, [this] { switchNamed(u"Meeting detection"_s)->setChecked(true); },
         [this] { return switchNamed(u"Meeting detection"_s)->isChecked() == settings.detectMeetings(); }},
        {u"Voice processing"_s, [this] { switchNamed(u"Voice processing"_s)->setChecked(true); },
         [this] { return switchNamed(u"Voice processing"_s)->isChecked() == settings.voiceProcessing(); }},
        {u"Default answer length"_s, [this] { picker(u"Default answer length"_s)->setCurrentIndex(0); },
         [this] { return picker(u"Default answer length"_s)->currentIndex() == 1; }},
        {u"Practice questions"_s, [this] { stepper(u"Practice questions"_s)->setLabel(u"?"_s); },
         [this] { return stepper(u"Practice questions"_s)->label() == u"5"_s; }},
        {u"Position"_s, [this] { combo(u"Position"_s)->setCurrentIndex(4); },
         [this] { return combo(u"Position"_s)->currentIndex() == 1; }},
    };
    for (const auto& c : controls) {
        c.disturb();
        // Proves that the disturbance took hold. For the two switches it also shows that setting
        // them from code does not write the preference, because the two values would then agree.
        ASSERT_FALSE(c.showsStored()) << c.name.toStdString();
    }
    // A preference that none of these controls shows. If the page refreshed everything on any
    // change, the controls would be corrected here and the checks below would fail.
    settings.setOffsetX(12);
    for (const auto& c : controls)
        EXPECT_FALSE(c.showsStored()) << c.name.toStdString();

    // These writes have to refresh the control even where the value is the same as before: the two
    // switches were set to true and disagreed with the store, so false was stored already.
    settings.setDetectMeetings(false);
    settings.setVoiceProcessing(false);
    settings.setDefaultAnswerLength(core::AnswerLength::balanced);
    settings.setPracticeQuestionCount(5);
    settings.setAnchor(core::OverlayAnchor::topCenter);
    for (const auto& c : controls)
        EXPECT_TRUE(c.showsStored()) << c.name.toStdString();
}

TEST_F(SettingsViewTest, SegmentsAndPickersWriteTheirPreferences) {
    model = makeModel();
    // Given before the page is built, so the language picker is filled from the start.
    model->setLanguages(
        {{u"en-US"_s, u"English (United States)"_s, true}, {u"fr-FR"_s, u"French (France)"_s, false}});
    show();

    // The segments run automatic, light, dark, so index 2 is dark here and index 1 is light in the
    // overlay picker below.
    picker(u"Appearance"_s)->segment(2)->click();
    EXPECT_EQ(settings.appTheme(), core::ThemeChoice::dark);
    EXPECT_EQ(picker(u"Appearance"_s)->segment(0)->text(), u"Auto"_s);
    picker(u"Overlay theme"_s)->segment(1)->click();
    EXPECT_EQ(settings.overlayTheme(), core::ThemeChoice::light);
    picker(u"Default answer length"_s)->segment(0)->click();
    EXPECT_EQ(settings.defaultAnswerLength(), core::AnswerLength::brief);

    QComboBox* language = combo(u"Default language"_s);
    EXPECT_EQ(comboTexts(language),
              (QStringList{u"English (United States)"_s, u"French (France) (downloads on first use)"_s}));
    // One step down from English reaches French. The entry's text carries the download note, but
    // the stored value is the bare language code.
    chooseNext(language);
    EXPECT_EQ(settings.defaultLanguage(), u"fr-FR"_s);

    QComboBox* size = combo(u"Answer text size"_s);
    EXPECT_EQ(comboTexts(size), (QStringList{u"Small"_s, u"Medium"_s, u"Large"_s, u"Extra large"_s}));
    EXPECT_EQ(size->currentText(), u"Medium"_s);
    // Medium is index 1, so one step down stores 2.
    chooseNext(size);
    EXPECT_EQ(settings.fontSizeIndex(), 2);

    // Offsets other than zero are needed first, or the zeros at the end would not show that
    // choosing a position clears them.
    settings.setOffsetX(40);
    settings.setOffsetY(-12);
    QComboBox* position = combo(u"Position"_s);
    EXPECT_EQ(comboTexts(position).last(), u"Bottom right"_s);
    // Index 4 is the entry before the last, so a single press of the arrow key reaches the bottom
    // right.
    position->setCurrentIndex(4);
    chooseNext(position);
    EXPECT_EQ(settings.anchor(), core::OverlayAnchor::bottomRight);
    EXPECT_EQ(settings.offsetX(), 0);
    EXPECT_EQ(settings.offsetY(), 0);
}

TEST_F(SettingsViewTest, TheLanguagePickerKeepsAnUnlistedLanguageUntilTheListHasIt) {
    // Stored before the page exists and while no languages are known, so the picker has to build
    // its one entry from the preference.
    settings.setDefaultLanguage(u"de-DE"_s);
    show();
    QComboBox* language = combo(u"Default language"_s);
    EXPECT_EQ(comboTexts(language), QStringList{u"German (Germany)"_s});
    EXPECT_EQ(language->currentText(), u"German (Germany)"_s);

    // The list now has the language, so it must appear once and not twice. The same combo box is
    // refilled in place, as the pointer taken earlier is still used, and refilling must not write
    // another language to the preference.
    model->setLanguages(
        {{u"de-DE"_s, u"German (Germany)"_s, true}, {u"en-US"_s, u"English (United States)"_s, true}});
    EXPECT_EQ(comboTexts(language), (QStringList{u"German (Germany)"_s, u"English (United States)"_s}));
    EXPECT_EQ(language->currentIndex(), 0);
    EXPECT_EQ(settings.defaultLanguage(), u"de-DE"_s);
}

TEST_F(SettingsViewTest, TheMicrophonePickerOffersTheDevicesOfTheMomentThePageIsShown) {
    // Set before show(), because the page asks for the devices through its callback. The picker
    // keeps the order given here and puts the system default in front.
    devices = {{u"usb-mic"_s, u"USB Microphone"_s, false}, {u"builtin"_s, u"Built-in Audio"_s, true}};
    settings.setMicrophoneUID(u"unplugged"_s);
    show();
    QComboBox* microphone = combo(u"Microphone"_s);
    EXPECT_EQ(comboTexts(microphone),
              (QStringList{u"System default"_s, u"USB Microphone"_s, u"Built-in Audio"_s}));
    // An unplugged device selects nothing and is kept until the user picks another.
    EXPECT_EQ(microphone->currentIndex(), -1);
    EXPECT_EQ(settings.microphoneUID(), u"unplugged"_s);
    // With nothing selected the index is -1, so the first press lands on 0, the system default,
    // and the second on 1, the USB microphone.
    chooseNext(microphone);
    EXPECT_EQ(settings.microphoneUID(), QString());
    chooseNext(microphone);
    EXPECT_EQ(settings.microphoneUID(), u"usb-mic"_s);
}

TEST_F(SettingsViewTest, SteppersStopAtTheirLimitsAndTheLabelsShowThem) {
    show();
    app::ValueStepper* opacity = stepper(u"Opacity"_s);
    app::ValueStepper* zoom = stepper(u"Zoom"_s);
    app::ValueStepper* questions = stepper(u"Practice questions"_s);
    EXPECT_EQ(opacity->label(), u"80%"_s);
    EXPECT_EQ(zoom->label(), u"100%"_s);
    EXPECT_EQ(questions->label(), u"5"_s);

    // One step of zoom is a tenth, from 1.0 to 1.1.
    zoom->incrementButton()->click();
    EXPECT_EQ(zoom->label(), u"110%"_s);

    // Each row first moves the preference to the limit or one step short of it, so two clicks
    // always try to go beyond. Starting from 14 questions, the first click gives 15 and the second
    // must leave it there.
    const struct {
        app::ValueStepper* stepper;
        bool up;
        QString limit;
        std::function<void()> atLimit;
    } cases[] = {
        {opacity, true, u"100%"_s, [this] { settings.setOverlayOpacity(100); }},
        {opacity, false, u"20%"_s, [this] { settings.setOverlayOpacity(20); }},
        {zoom, true, u"160%"_s, [this] { settings.setZoom(1.6); }},
        {zoom, false, u"70%"_s, [this] { settings.setZoom(0.7); }},
        {questions, true, u"15"_s, [this] { settings.setPracticeQuestionCount(14); }},
        {questions, false, u"1"_s, [this] { settings.setPracticeQuestionCount(2); }},
    };
    for (const auto& c : cases) {
        c.atLimit();
        for (int press = 0; press < 2; ++press)
            (c.up ? c.stepper->incrementButton() : c.stepper->decrementButton())->click();
        EXPECT_EQ(c.stepper->label(), c.limit) << c.limit.toStdString();
    }
    // The rows share one page and run in order, and each stepper's downward row comes last. What
    // remains is therefore the lower limit of each: 1 question, zoom 0.7 and 20 percent opacity.
    EXPECT_EQ(settings.practiceQuestionCount(), 1);
    // Compared with a tolerance of a few units in the last place, as a zoom reached in steps of a
    // tenth need not equal the literal bit for bit.
    EXPECT_DOUBLE_EQ(settings.zoom(), 0.7);
    EXPECT_EQ(opacity->accessibleDescription(), u"20 percent"_s);
}

TEST_F(SettingsViewTest, ResetRestoresTheAppearanceButNotTheTheme) {
    // All of these are moved away from the values expected after the reset, so every check below
    // can fail. The theme is changed as well, to show that the reset leaves it alone.
    settings.setOverlayOpacity(40);
    settings.setFontSizeIndex(3);
    settings.setZoom(1.4);
    settings.setAnswerHeight(700);
    settings.setOverlayTheme(core::ThemeChoice::light);
    settings.snap(core::OverlayAnchor::bottomLeft);
    settings.setOffsetX(30);
    show();

    button(u"Reset overlay appearance"_s)->click();
    EXPECT_EQ(stepper(u"Opacity"_s)->label(), u"80%"_s);
    EXPECT_EQ(stepper(u"Zoom"_s)->label(), u"100%"_s);
    EXPECT_EQ(combo(u"Answer text size"_s)->currentText(), u"Medium"_s);
    EXPECT_EQ(combo(u"Position"_s)->currentText(), u"Top centre"_s);
    // Read from the settings, not from a control, like the offset below it.
    EXPECT_EQ(settings.answerHeight(), 380);
    EXPECT_EQ(settings.offsetX(), 0);
    EXPECT_EQ(settings.overlayTheme(), core::ThemeChoice::light);
    EXPECT_EQ(picker(u"Overlay theme"_s)->currentIndex(), 1);
}

TEST_F(SettingsViewTest, TheShortcutListDimsWhenOffAndMarksKeysInUseElsewhere) {
    show();
    auto* section = view->findChild<app::ShortcutsSection*>();
    QWidget* list = section->list();
    // Collects the labels afresh at each call, so it stays valid if a change replaces the widgets
    // in the list.
    auto lineTexts = [&] {
        QStringList texts;
        for (auto* label : list->findChildren<app::TextLabel*>())
            texts.push_back(label->text());
        return texts;
    };
    // One text label for each of the 16 shortcut lines; the key caps are not among them.
    EXPECT_EQ(lineTexts().size(), 16);
    EXPECT_FALSE(lineTexts().contains(u"in use by another app"_s));

    model->setUnregisteredShortcuts({app::HotkeyAction::toggleHidden});
    const QStringList marked = lineTexts();
    ASSERT_EQ(marked.count(u"in use by another app"_s), 1);
    // The mark has to follow the title of the affected action directly, which ties it to the right
    // line and not just to the list.
    EXPECT_EQ(marked.indexOf(u"in use by another app"_s), marked.indexOf(u"Hide or show the overlay"_s) + 1);

    // Renders the page and cuts out the area of the list, so the card behind the text is in the
    // picture. The result is the lowest lightness found, from 0 for black to 255 for white.
    auto darkestText = [&] {
        const QImage image =
            renderWidget(*view).copy(QRect(list->mapTo(view.get(), QPoint(0, 0)), list->size()));
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = std::min(darkest, image.pixelColor(x, y).lightness());
        return darkest;
    };
    // The crop uses page coordinates, so the list has to be scrolled into view first. Otherwise it
    // would show other content or reach outside the picture, where the copy is filled with zero
    // pixels.
    view->scrollArea()->ensureWidgetVisible(list);
    // Measured while the shortcuts are on, as the base for the later comparison. If text at 10
    // stands on a card at 250, half opacity gives about 130, a rise of 120, so the required 60
    // leaves ample room.
    const int onDarkest = darkestText();
    switchNamed(u"Global shortcuts"_s)->click();
    EXPECT_FALSE(settings.globalShortcutsEnabled());
    auto* dimming = qobject_cast<QGraphicsOpacityEffect*>(list->graphicsEffect());
    ASSERT_NE(dimming, nullptr);
    EXPECT_DOUBLE_EQ(dimming->opacity(), 0.5);
    // The 16 titles and the one mark: switching the shortcuts off dims the list but removes
    // nothing from it.
    EXPECT_EQ(lineTexts().size(), 17);
    // Half-drawn black text over a light card lands about half way to the card's colour.
    EXPECT_GT(darkestText(), onDarkest + 60);
    saveState(list, u"shortcuts-off"_s);
}

TEST_F(SettingsViewTest, TheEraseConfirmationAsksFirstAndCancelKeepsEverything) {
    storedSession(u"s"_s);
    show();
    // The click returns while the question is still open, so the dialog does not block the caller
    // and the test can inspect it and press its buttons.
    button(u"Erase…"_s)->click();
    app::ConfirmationDialog* confirmation = view->eraseConfirmation();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->text(), u"Erase all sessions and saved backgrounds?"_s);
    EXPECT_EQ(
        confirmation->informativeText(),
        u"Transcripts, answers and saved backgrounds are removed from this computer. This cannot be undone."_s);
    EXPECT_EQ(confirmation->windowModality(), Qt::WindowModal);
    saveState(confirmation, u"erase-confirmation"_s);
    // The accessor and the button found by its text have to be the same widget, so the destructive
    // role sits on the button that erases.
    EXPECT_EQ(static_cast<QPushButton*>(confirmation->destructiveButton()),
              button(u"Erase everything"_s, confirmation));
    EXPECT_EQ(confirmation->windowTitle(), u"Erase all data"_s);

    button(u"Cancel"_s, confirmation)->click();
    // Closing may finish through posted events, so these are handled before the page is asked
    // whether it still has a dialog.
    QApplication::processEvents();
    EXPECT_EQ(view->eraseConfirmation(), nullptr);
    EXPECT_EQ(model->sessions().size(), 1u);
    // Cancelling is silent: the session stays and no message appears.
    EXPECT_FALSE(model->banner());
}

TEST_F(SettingsViewTest, ErasedIsReportedOnlyAfterTheEraseSucceeded) {
    storedSession(u"s"_s);
    show();
    // Makes the database reject deletes from the sessions table through a trigger, so the erase
    // fails in the store itself and not in the page.
    refuse(u"DELETE"_s, u"sessions"_s);
    button(u"Erase…"_s)->click();
    button(u"Erase everything"_s, view->eraseConfirmation())->click();
    ASSERT_TRUE(model->banner());
    EXPECT_TRUE(model->banner()->isError);
    EXPECT_TRUE(model->banner()->text.startsWith(u"The data could not be erased: "_s));
    // A failed erase must leave the session in the model as well, matching what is still stored.
    EXPECT_EQ(model->sessions().size(), 1u);

    // The trigger is named after the refused statement and table. Once it is gone, the same page
    // can erase on the second try.
    ASSERT_TRUE(database->connection().execute(u"DROP TRIGGER refuse_DELETE_sessions"_s));
    // Lets the first dialog finish closing, so that the lookup below finds the second one.
    QApplication::processEvents();
    button(u"Erase…"_s)->click();
    button(u"Erase everything"_s, view->eraseConfirmation())->click();
    ASSERT_TRUE(model->banner());
    EXPECT_FALSE(model->banner()->isError);
    EXPECT_EQ(model->banner()->text, u"All sessions and saved backgrounds were erased"_s);
    EXPECT_TRUE(model->sessions().empty());
}

TEST_F(SettingsViewTest, TheAboutNoteFollowsTheEngineAndTheHeadingTheVersion) {
    // Without a version the heading falls back to the development wording.
    show(true, std::nullopt);
    auto* about = view->findChild<app::AboutSection*>();
    EXPECT_EQ(about->heading(), u"TalkZaffo development build"_s);
    const struct {
        core::EngineChoice engine;
        QString ending;
    } cases[] = {
        {core::EngineChoice::cloud, u"is sent through the TalkZaffo server to the AI model."_s},
        {core::EngineChoice::server, u"is sent to the model server at models.example.net."_s},
        {core::EngineChoice::onDevice, u"so nothing leaves it."_s},
    };
    // Set once for all rows; only the server row may name the host, and without its port.
    settings.setServerBaseURL(u"http://models.example.net:8080/v1"_s);
    for (const auto& c : cases) {
        // The page stays open throughout, so the note has to follow each change of engine by
        // itself.
        settings.setEngine(c.engine);
        EXPECT_TRUE(about->note().startsWith(u"Your friendly companion"_s));
        EXPECT_TRUE(about->note().endsWith(c.ending)) << about->note().toStdString();
    }
    // The version is handed over when the page is built, so another one needs a new page.
    view.reset();
    show(true, u"3.1.4"_s);
    EXPECT_EQ(view->findChild<app::AboutSection*>()->heading(), u"TalkZaffo 3.1.4"_s);
}

TEST_F(SettingsViewTest, PermissionCaptionsAndTheirButtons) {
    // Set before show(), so the first caption already reports the refusal.
    desktop->microphone = false;
    show();
    EXPECT_EQ(caption(u"Microphone"_s), u"Your side of the conversation · Not allowed"_s);
    EXPECT_EQ(caption(u"System audio"_s), u"The other participants · Not checked yet"_s);
    EXPECT_EQ(caption(u"Screen recording"_s), u"Needed for screenshots · Allowed"_s);
    // The control areas serve as search limits, because different rows have buttons with the same
    // text.
    QWidget* microphoneControls = row(u"Microphone"_s)->trailing();
    QWidget* systemAudioControls = row(u"System audio"_s)->trailing();
    EXPECT_TRUE(shown(button(u"Allow access"_s, microphoneControls)));
    // The button exists but is hidden until a check has failed. A missing button would be reported
    // by the lookup itself.
    EXPECT_FALSE(shown(button(u"Open Settings"_s, systemAudioControls)));
    EXPECT_FALSE(shown(button(u"Allow access"_s, row(u"Screen recording"_s)->trailing())));

    // With the microphone refused, this button leads to the sound settings, which the backend only
    // counts.
    button(u"Allow access"_s, microphoneControls)->click();
    EXPECT_EQ(desktop->soundSettingsOpened, 1);

    // Access granted meanwhile: the page reads it again when shown.
    desktop->microphone = true;
    // Hides and shows the same page without the fixture's show(), so the new caption comes from
    // reading the state again and not from a new page.
    view->hide();
    view->show();
    EXPECT_EQ(caption(u"Microphone"_s), u"Your side of the conversation · Allowed"_s);
    EXPECT_FALSE(shown(button(u"Allow access"_s, microphoneControls)));

    // A check that runs disables its button; one that could not listen shows the way to the settings.
    QPushButton* test = button(u"Test"_s, systemAudioControls);
    // The tap starts, as that is the default, but stays silent. The check therefore keeps running,
    // and the busy state can be seen until the clock is moved.
    test->click();
    EXPECT_FALSE(test->isEnabled());
    EXPECT_TRUE(shown(test->findChild<app::ButtonSpinner*>()));
    saveState(view->findChild<app::AudioSection*>(), u"audio-testing"_s);
    // Moves the fixture's clock just past the time allowed for sound to arrive, so the check ends
    // without real waiting. Silence up to the limit is reported as not allowed.
    time.advance(app::Permissions::tapDataLimit + 10);
    EXPECT_TRUE(test->isEnabled());
    EXPECT_EQ(caption(u"System audio"_s), u"The other participants · Not allowed"_s);
    EXPECT_TRUE(shown(button(u"Open Settings"_s, systemAudioControls)));
    saveState(view->findChild<app::AudioSection*>(), u"audio-denied"_s);
    // The second request in this test, after the one from the microphone row.
    button(u"Open Settings"_s, systemAudioControls)->click();
    EXPECT_EQ(desktop->soundSettingsOpened, 2);
}

TEST_F(SettingsViewTest, TrayQuitAndTheDataFolder) {
    QTemporaryDir data;
    // Points the data folder at a temporary directory before the page is asked to show it. The
    // variable holds for the whole process, so it is unset again once the folder checks are done.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    show(false);
    EXPECT_FALSE(switchNamed(u"Show in the system tray"_s)->isEnabled());
    saveState(view->findChild<app::GeneralSection*>(), u"general-no-tray"_s);
    EXPECT_EQ(caption(u"Show in the system tray"_s),
              u"This desktop has no system tray to show an icon in."_s);

    // Quitting goes through the callback given to the page, so it raises a counter and does not
    // end the test run.
    button(u"Quit"_s)->click();
    EXPECT_EQ(quits, 1);
    button(u"Show in file manager"_s)->click();
    // The folder shown is the application's own one inside the data directory, not the data
    // directory itself.
    EXPECT_EQ(folders->opened, QStringList{QDir(data.path()).filePath(u"TalkZaffo"_s)});
    EXPECT_FALSE(model->banner());
    // A desktop with nothing to show folders says so, rather than doing nothing.
    folders->accepts = false;
    button(u"Show in file manager"_s)->click();
    ASSERT_TRUE(model->banner());
    EXPECT_TRUE(model->banner()->isError);
    EXPECT_EQ(model->banner()->text, app::DataSection::cannotShowFolder);
    qunsetenv("XDG_DATA_HOME");

    // Whether there is a tray is fixed when the page is built, so the other case needs a new page.
    // The caption then explains the switch, where before it gave the reason for its being
    // disabled.
    view.reset();
    show(true);
    EXPECT_TRUE(switchNamed(u"Show in the system tray"_s)->isEnabled());
    EXPECT_EQ(caption(u"Show in the system tray"_s),
              u"When off, there is no TalkZaffo icon in the system tray."_s);
}

TEST_F(SettingsViewTest, RendersThePageInBothSchemes) {
    // The account has to exist before the model is made, or the pictures would lack the account
    // section.
    makeAccount(signedIn(u"a"_s));
    model = makeModel();
    model->setUnregisteredShortcuts({app::HotkeyAction::toggleHidden});
    devices = {{u"usb-mic"_s, u"USB Microphone"_s, false}};
    const QString folder = QDir::temp().filePath(u"velmo-settings"_s);
    QDir().mkpath(folder);
    for (const auto scheme : {app::ColorScheme::light, app::ColorScheme::dark}) {
        // Each scheme gets a new page over the same model, so the marked shortcut and the account
        // appear in both sets of pictures.
        show();
        app::SchemePalette::apply(view.get(), scheme);
        QWidget* page = view->scrollArea()->widget();
        // Gives the page its full height at the window's width, so it is drawn whole and not just
        // the part the scroll area shows. heightForWidth() returns -1 when the height does not
        // depend on the width, and the size hint is used then.
        page->resize(760,
                     page->heightForWidth(760) > 0 ? page->heightForWidth(760) : page->sizeHint().height());
        // Cut into strips of 900 below: a height of 2000 gives parts starting at 0, 900 and 1800.
        // The last one reaches past the bottom, and the copy fills that rest with zero pixels.
        const QImage image = renderWidget(*page);
        // In parts, each one screen high, to be looked at.
        for (int top = 0, part = 1; top < image.height(); top += 900, ++part)
            image.copy(0, top, image.width(), 900)
                .save(QDir(folder).filePath(
                    u"%1-%2.png"_s.arg(scheme == app::ColorScheme::dark ? u"dark"_s : u"light"_s).arg(part)));
        // Well above the window's 900, so a picture of only the visible part, or of an almost
        // empty page, would fail.
        EXPECT_GT(image.height(), 1500);
        view.reset();
    }
}

} // namespace
} // namespace velmo::test
