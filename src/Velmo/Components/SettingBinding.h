#pragma once

#include "Components/SegmentedPicker.h"
#include "Components/ToggleSwitch.h"
#include "Components/ValueStepper.h"

#include <Models/EnumCases.h>
#include <QComboBox>
#include <QObject>
#include <QSpinBox>
#include <Settings/SettingAccess.h>
#include <functional>
#include <type_traits>

namespace velmo::app {

// Keeps one control showing one preference: it shows the value at once and again on each change
// of that preference, of no other, and writes what the user chooses. Owned by the control, so it
// ends with it. Main thread only, like the settings.
class SettingBinding final : public QObject {
    Q_OBJECT

public:
    // A click writes the switch's new state.
    static SettingBinding* bind(ToggleSwitch* control, core::AppSettings& settings,
                                core::SettingAccess<bool> setting);

    // The segments stand for the cases of E in their order, as casePicker() makes them.
    template <core::ListedEnum E>
    static SettingBinding* bind(SegmentedPicker* control, core::AppSettings& settings,
                                core::SettingAccess<E> setting) {
        connect(control, &SegmentedPicker::activated, control,
                [&settings, setting](int index) { (settings.*setting.set)(core::caseAt<E>(index)); });
        return make(control, settings, setting,
                    [control](E value) { control->setCurrentIndex(core::caseIndex(value)); });
    }

    // Each entry's data is a value, an enumeration's as its int; a value no entry holds selects
    // none. A choice is written with `write`, by default the preference's setter.
    template <typename T>
    static SettingBinding* bind(QComboBox* control, core::AppSettings& settings,
                                core::SettingAccess<T> setting,
                                void (core::AppSettings::*write)(core::AppSettings::Argument<T>) = nullptr) {
        const auto writer = write ? write : setting.set;
        connect(control, &QComboBox::activated, control, [&settings, control, writer](int index) {
            (settings.*writer)(fromData<T>(control->itemData(index)));
        });
        return make(control, settings, setting,
                    [control](const T& value) { control->setCurrentIndex(control->findData(data(value))); });
    }

    // Every change of the number, typed or stepped, writes it.
    static SettingBinding* bind(QSpinBox* control, core::AppSettings& settings,
                                core::SettingAccess<qint64> setting);

    // Counts from `lowest` to `highest`, one a press, with the count as the label and the button
    // that would pass a limit disabled.
    static SettingBinding* bind(ValueStepper* control, core::AppSettings& settings,
                                core::SettingAccess<qint64> setting, qint64 lowest, qint64 highest);

    // Each press hands its steps to `adjust`, which writes the preference; `show(stepper, value)`
    // sets the label and whatever else goes with it.
    template <typename T, typename Show>
    static SettingBinding* bind(ValueStepper* control, core::AppSettings& settings,
                                core::SettingAccess<T> setting, void (core::AppSettings::*adjust)(int),
                                Show show) {
        connect(control, &ValueStepper::stepped, control,
                [&settings, adjust](int steps) { (settings.*adjust)(steps); });
        return make(control, settings, setting,
                    [control, show = std::move(show)](T value) { show(*control, value); });
    }

    // Shows the preference again, for a control whose entries changed.
    void show();

private:
    SettingBinding(QObject* control, std::function<void()> show);

    template <typename T, typename Show>
    static SettingBinding* make(QObject* control, core::AppSettings& settings, core::SettingAccess<T> setting,
                                Show show) {
        auto* binding = new SettingBinding(
            control, [&settings, setting, show = std::move(show)] { show((settings.*setting.get)()); });
        connect(&settings, setting.changed, binding, &SettingBinding::show);
        binding->show();
        return binding;
    }

    template <typename T> static QVariant data(const T& value) {
        if constexpr (std::is_enum_v<T>)
            return static_cast<int>(value);
        else
            return QVariant::fromValue(value);
    }

    template <typename T> static T fromData(const QVariant& data) {
        if constexpr (std::is_enum_v<T>)
            return static_cast<T>(data.toInt());
        else
            return data.value<T>();
    }

    std::function<void()> show_;
};

} // namespace velmo::app
