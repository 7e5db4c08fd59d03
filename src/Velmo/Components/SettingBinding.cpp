/*
 * Connects controls to preferences in both directions: each bind() sends the user's input to the
 * setter, then make() ties the preference's change signal to show() and calls it once. A write can
 * therefore come back through that signal and set the control again.
 */
#include "Components/SettingBinding.h"

#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>

namespace velmo::app {

SettingBinding::SettingBinding(QObject* control, std::function<void()> show)
    : QObject(control), show_(std::move(show)) {}

void SettingBinding::show() {
    show_();
}

SettingBinding* SettingBinding::bind(ToggleSwitch* control, core::AppSettings& settings,
                                     core::SettingAccess<bool> setting) {
    connect(control, &ToggleSwitch::clicked, control,
            [&settings, setting](bool on) { (settings.*setting.set)(on); });
    return make(control, settings, setting, [control](bool on) { control->setChecked(on); });
}

SettingBinding* SettingBinding::bind(QSpinBox* control, core::AppSettings& settings,
                                     core::SettingAccess<qint64> setting) {
    connect(control, &QSpinBox::valueChanged, control,
            [&settings, setting](int value) { (settings.*setting.set)(value); });
    return make(control, settings, setting, [control](qint64 value) {
        // Showing the value is not a change of it.
        const QSignalBlocker quiet(control);
        // setValue() clamps to the spin box's range; with signals blocked, a clamped number is not
        // written back to the preference.
        control->setValue(static_cast<int>(value));
    });
}

SettingBinding* SettingBinding::bind(ValueStepper* control, core::AppSettings& settings,
                                     core::SettingAccess<qint64> setting, qint64 lowest, qint64 highest) {
    // Steps are added to the stored count, not to the label. With limits 1 and 5, a count of 5 and
    // one step up give 6, which is clamped to 5.
    connect(control, &ValueStepper::stepped, control, [&settings, setting, lowest, highest](int steps) {
        (settings.*setting.set)(std::clamp((settings.*setting.get)() + steps, lowest, highest));
    });
    return make(control, settings, setting, [control, lowest, highest](qint64 count) {
        control->setLabel(QString::number(count));
        control->decrementButton()->setEnabled(count > lowest);
        control->incrementButton()->setEnabled(count < highest);
    });
}

} // namespace velmo::app
