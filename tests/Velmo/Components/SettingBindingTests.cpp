/*
 * Binds controls to preferences kept in an in-memory store and checks both directions: a
 * preference changed elsewhere appears in the control, and a choice made by the user reaches the
 * settings. A control's state changed by code is not a user's choice and must not be written. The
 * tests therefore act through clicks, key presses and steps where they mean the user, and through
 * plain setters where they do not. Further cases cover a custom writer, a value the control cannot
 * show, and a control destroyed before the settings.
 */
#include "Components/SettingBinding.h"

#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <Settings/AppSettings.h>
#include <Settings/InMemoryStore.h>
#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::app;

namespace {

// A combo box treats a key press as the user's choice, which setCurrentIndex is not. The event is
// sent directly, so the widget needs neither focus nor a visible window.
void pressDown(QWidget* widget) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
}

class SettingBindingTest : public ::testing::Test {
protected:
    // The store is declared before the settings because members are initialised in this order and
    // the settings are built from it.
    std::shared_ptr<core::InMemoryStore> store = std::make_shared<core::InMemoryStore>();
    core::AppSettings settings{store};
};

// Per kind of control: what it shows, how an outside change and the user change the preference,
// and a change of the control's own state that is not the preference's.
TEST_F(SettingBindingTest, AControlFollowsItsPreferenceAloneAndWritesWhatTheUserChooses) {
    ToggleSwitch toggle(QStringLiteral("Meeting detection"));
    SegmentedPicker picker(QStringLiteral("Theme"));
    for (const char* text : {"Auto", "Light", "Dark"})
        picker.addSegment(QString::fromLatin1(text));
    // Each entry carries its identifier as item data as well as text; the test reads the data back
    // to compare it with the stored preference.
    QComboBox combo;
    for (const char* uid : {"", "usb", "builtin"})
        combo.addItem(QString::fromLatin1(uid), QString::fromLatin1(uid));
    QSpinBox spin;
    spin.setRange(0, 3);
    ValueStepper stepper(QStringLiteral("Questions"), 13);

    SettingBinding::bind(&toggle, settings, core::setting::detectMeetings);
    SettingBinding::bind(&picker, settings, core::setting::appTheme);
    SettingBinding::bind(&combo, settings, core::setting::microphoneUID);
    SettingBinding::bind(&spin, settings, core::setting::practiceCrossQuestions);
    // The stepper's limits are handed to the binding, while the spin box above has its range set
    // on the widget itself.
    SettingBinding::bind(&stepper, settings, core::setting::practiceQuestionCount, 1, 15);

    // The picker is compared by number, so its segments must stand in the order of the ThemeChoice
    // values. In the spin box case the preference goes to 3 from outside, the user steps it down
    // to 2, and the disturbance shows 0 while 2 stays stored.
    const struct {
        const char* control;
        std::function<QString()> shown;
        std::function<QString()> stored;
        std::function<void()> outside;
        std::function<void()> user;
        std::function<void()> disturb;
    } cases[] = {
        {"switch", [&] { return QString::number(toggle.isChecked()); },
         [&] { return QString::number(settings.detectMeetings()); },
         [&] { settings.setDetectMeetings(true); }, [&] { toggle.click(); },
         [&] { toggle.setChecked(!toggle.isChecked()); }},
        {"picker", [&] { return QString::number(picker.currentIndex()); },
         [&] { return QString::number(int(settings.appTheme())); },
         [&] { settings.setAppTheme(core::ThemeChoice::dark); }, [&] { picker.segment(1)->click(); },
         [&] { picker.setCurrentIndex(0); }},
        {"combo", [&] { return combo.currentData().toString(); }, [&] { return settings.microphoneUID(); },
         [&] { settings.setMicrophoneUID(QStringLiteral("usb")); }, [&] { pressDown(&combo); },
         [&] { combo.setCurrentIndex(0); }},
        {"spin box", [&] { return QString::number(spin.value()); },
         [&] { return QString::number(settings.practiceCrossQuestions()); },
         [&] { settings.setPracticeCrossQuestions(3); }, [&] { spin.stepDown(); },
         [&] {
             // setValue emits the same valueChanged signal as a user's step, so without the
             // blocker this disturbance could be taken for a choice and written.
             const QSignalBlocker quiet(&spin);
             spin.setValue(0);
         }},
        {"stepper", [&] { return stepper.label(); },
         [&] { return QString::number(settings.practiceQuestionCount()); },
         [&] { settings.setPracticeQuestionCount(15); }, [&] { stepper.decrementButton()->click(); },
         [&] { stepper.setLabel(QStringLiteral("?")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(c.shown(), c.stored());
        c.outside();
        EXPECT_EQ(c.shown(), c.stored());
        // The user's action must start from a value it can leave: the stepper goes from 15 to 14,
        // the combo box from its second entry to its third.
        const QString before = c.stored();
        c.user();
        EXPECT_NE(c.stored(), before);
        EXPECT_EQ(c.shown(), c.stored());

        // Another preference's change leaves the control as it is.
        c.disturb();
        const QString disturbed = c.shown();
        // Equal values here would mean that the disturbance was written to the settings or changed
        // nothing, and the check after it would prove nothing.
        ASSERT_NE(disturbed, c.stored());
        // Adding to the current offset makes this a real change in every round, so the settings
        // have something to announce.
        settings.setOffsetX(settings.offsetX() + 10);
        EXPECT_EQ(c.shown(), disturbed);
    }
    // Both ends of the range 1 to 15 switch off the button that would leave it. One step down to
    // 14 must enable the increment button again.
    settings.setPracticeQuestionCount(15);
    EXPECT_FALSE(stepper.incrementButton()->isEnabled());
    stepper.decrementButton()->click();
    EXPECT_TRUE(stepper.incrementButton()->isEnabled());
    settings.setPracticeQuestionCount(1);
    EXPECT_FALSE(stepper.decrementButton()->isEnabled());
}

TEST_F(SettingBindingTest, AComboWritesThroughItsOwnWriterAndShowsAValueNoEntryHoldsAsNone) {
    // The offset starts away from zero so that the effect of snap, which clears it, can be told
    // from a plain write of the anchor.
    settings.setOffsetX(30);
    QComboBox combo;
    for (const auto anchor : {core::OverlayAnchor::topLeft, core::OverlayAnchor::topCenter})
        combo.addItem(core::title(anchor), int(anchor));
    SettingBinding::bind(&combo, settings, core::setting::anchor, &core::AppSettings::snap);
    EXPECT_EQ(combo.currentIndex(), 1);

    combo.setCurrentIndex(1);
    // Up moves from entry 1 to entry 0, the top left anchor, and counts as the user's choice, so
    // the writer given to bind runs.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&combo, &up);
    EXPECT_EQ(settings.anchor(), core::OverlayAnchor::topLeft);
    EXPECT_EQ(settings.offsetX(), 0);

    // No entry holds this anchor as its data, so the combo box shows no selection rather than
    // keeping the previous, now wrong, one.
    settings.setAnchor(core::OverlayAnchor::bottomRight);
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(SettingBindingTest, TheBindingEndsWithItsControl) {
    auto toggle = std::make_unique<ToggleSwitch>(QStringLiteral("Voice processing"));
    SettingBinding::bind(toggle.get(), settings, core::setting::voiceProcessing);
    // The settings outlive the control here. A connection still in place would make the next
    // change reach a destroyed widget.
    toggle.reset();
    settings.setVoiceProcessing(true);
    EXPECT_TRUE(settings.voiceProcessing());
}

} // namespace
