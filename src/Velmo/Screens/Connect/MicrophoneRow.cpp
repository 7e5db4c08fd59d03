/*
 * Lets the user grant microphone access, watch the input level, pick a device and turn the
 * microphone on or off. The constructor builds the controls once; afterwards refresh shows or
 * hides them according to the permission state and the capture setting, and runs again when either
 * one reports a change. The picker and the switch are tied to the stored settings through
 * SettingBinding, while setDevices supplies the picker's entries.
 */
#include "Screens/Connect/MicrophoneRow.h"

#include "Components/LevelMeter.h"
#include "Components/SettingBinding.h"
#include "Components/TextLabel.h"
#include "Components/Theme.h"
#include "Components/ToggleSwitch.h"
#include "Screens/Connect/ConnectTexts.h"
#include "Screens/Connect/MicrophonePreview.h"
#include "Services/PermissionText.h"
#include "Services/Permissions.h"
#include "Settings/AppSettings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace velmo::app {

MicrophoneRow::MicrophoneRow(core::AppSettings& settings, Permissions& permissions,
                             MicrophonePreview& preview, QWidget* parent)
    : SettingRow(QStringLiteral("mic"), QStringLiteral("Microphone"), QStringLiteral("Captures your voice"),
                 nullptr, parent),
      settings_(settings), permissions_(permissions) {
    auto* controls = new QWidget(this);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    state_ = new TextLabel(QString(), 11.5, QFont::Normal, controls);
    state_->setTone(TextLabel::Tone::secondary);
    allow_ = new QPushButton(QStringLiteral("Allow access"), controls);
    // Queued, so the request starts from the event loop once the click has been handled; a state
    // change that hides this button then cannot happen inside its own click signal.
    connect(allow_, &QPushButton::clicked, &permissions_, &Permissions::requestMicrophone,
            Qt::QueuedConnection);

    meter_ = new LevelMeter(Theme::live(), controls);
    meter_->setFixedWidth(70);
    connect(&preview, &MicrophonePreview::levelChanged, meter_, &LevelMeter::setLevel);

    picker_ = new QComboBox(controls);
    picker_->setAccessibleName(QStringLiteral("Microphone"));
    picker_->setFixedWidth(180);
    // A stored device that is not connected now selects nothing.
    storedDevice_ = SettingBinding::bind(picker_, settings_, core::setting::microphoneUID);

    switch_ = new ToggleSwitch(QStringLiteral("Use microphone"), controls);
    SettingBinding::bind(switch_, settings_, core::setting::captureMicrophone);

    row->addWidget(state_);
    row->addWidget(allow_);
    row->addWidget(meter_);
    row->addWidget(picker_);
    row->addWidget(switch_);
    setTrailing(controls);

    // Has to follow the binding above, because setDevices uses storedDevice_. The empty list
    // leaves the system default as the one entry.
    setDevices({});
    connect(&permissions_, &Permissions::microphoneChanged, this, &MicrophoneRow::refresh);
    connect(&settings_, &core::AppSettings::captureMicrophoneChanged, this, &MicrophoneRow::refresh);
    refresh();
}

void MicrophoneRow::setDevices(const std::vector<core::AudioInputDevice>& devices) {
    // Keeps the picker from announcing index changes while its entries are replaced and the stored
    // choice is shown again. Two devices give three entries, with the default at index 0 under an
    // empty uid.
    const QSignalBlocker blocker(picker_);
    picker_->clear();
    picker_->addItem(systemDefault, QString());
    for (const auto& device : devices)
        picker_->addItem(device.name, device.uid);
    storedDevice_->show();
}

void MicrophoneRow::refresh() {
    const PermissionState state = permissions_.microphone();
    const bool granted = state == PermissionState::granted;
    state_->setText(permissionText(state));
    state_->setVisible(!granted);
    allow_->setVisible(!granted);
    // With access granted but the setting off, just the switch remains, so the microphone can be
    // turned on again.
    meter_->setVisible(granted && settings_.captureMicrophone());
    picker_->setVisible(granted && settings_.captureMicrophone());
    switch_->setVisible(granted);
}

} // namespace velmo::app
