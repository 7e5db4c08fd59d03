/*
 * Offers the microphone, system-audio and screen-recording permissions with their actions, the
 * choice of input device, and two echo toggles. Button clicks go to Permissions, whose change
 * signals lead back to refreshPermissions(), so captions and buttons follow the reported state and
 * not the click. The device list arrives separately through setDevices(), which refills the picker
 * and then has the binding show the stored choice again. That binding must exist before
 * setDevices() is first called.
 */
#include "Screens/Settings/AudioSection.h"

#include "Components/Metrics.h"
#include "Components/SettingBinding.h"
#include "Components/SettingRow.h"
#include "Components/ToggleSwitch.h"
#include "Screens/Settings/SettingsTexts.h"
#include "Screens/SignIn/ButtonSpinner.h"
#include "Services/PermissionText.h"
#include "Services/Permissions.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace velmo::app {

namespace {

// Groups several controls into one widget, because a setting row takes a single control. Adding
// them to the layout makes the holder their parent, so they are destroyed with it. Margins are
// zero so that the row alone decides the outer spacing.
QWidget* controlRow(std::initializer_list<QWidget*> controls) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (QWidget* control : controls)
        row->addWidget(control);
    return holder;
}

} // namespace

AudioSection::AudioSection(core::AppSettings& settings, Permissions& permissions, QWidget* parent)
    : SettingsSection(QStringLiteral("Audio"), parent), permissions_(permissions),
      allowMicrophone_(makeButton(QStringLiteral("Allow access"))), microphones_(new QComboBox),
      test_(makeButton(QStringLiteral("Test"))), openSettings_(makeButton(QStringLiteral("Open Settings"))),
      allowScreen_(makeButton(QStringLiteral("Allow access"))),
      suppressEcho_(new ToggleSwitch(QStringLiteral("Remove repeated speech"))),
      voiceProcessing_(new ToggleSwitch(QStringLiteral("Voice processing"))) {
    microphones_->setAccessibleName(QStringLiteral("Microphone"));
    microphones_->setFixedWidth(200);
    microphones_->setFont(Metrics().font(13));
    testSpinner_ = new ButtonSpinner(test_);
    // Room for the spinner before the text, so the button keeps its width while a check runs.
    test_->setMinimumWidth(test_->fontMetrics().horizontalAdvance(test_->text()) +
                           2 * (ButtonSpinner::diameter + ButtonSpinner::gap + 6));

    // The caption starts empty here and in the next two rows; refreshPermissions() fills all three
    // before the constructor ends.
    microphoneRow_ = addSettingRow(QStringLiteral("mic"), QStringLiteral("Microphone"), QString(),
                                   controlRow({allowMicrophone_, microphones_}));
    systemAudioRow_ = addSettingRow(QStringLiteral("laptopcomputer"), QStringLiteral("System audio"),
                                    QString(), controlRow({test_, openSettings_}));
    screenRow_ = addSettingRow(QStringLiteral("camera.viewfinder"), QStringLiteral("Screen recording"),
                               QString(), controlRow({allowScreen_}));
    addSettingRow(QStringLiteral("waveform.badge.minus"), QStringLiteral("Remove repeated speech"),
                  QStringLiteral("Drops microphone text that only repeats what the other side just said "
                                 "(speaker bleed)."),
                  suppressEcho_);
    addSettingRow(QStringLiteral("ear"), QStringLiteral("Voice processing"),
                  QStringLiteral("Echo cancellation on the microphone. Useful on speakers; leave off with "
                                 "headphones."),
                  voiceProcessing_);

    // The click only starts the request. Nothing in the section changes until Permissions emits
    // one of the signals connected below.
    connect(allowMicrophone_, &QPushButton::clicked, &permissions_, &Permissions::requestMicrophone);
    connect(test_, &QPushButton::clicked, &permissions_, &Permissions::testSystemAudio);
    // Needs a lambda because openSettings() takes the pane to open, which a clicked signal cannot
    // supply.
    connect(openSettings_, &QPushButton::clicked, this,
            [this] { permissions_.openSettings(Permissions::Pane::systemAudio); });
    connect(allowScreen_, &QPushButton::clicked, &permissions_, &Permissions::requestScreenRecording);
    // A stored device that is not plugged in selects nothing, and nothing is written until the user
    // picks one.
    microphone_ = SettingBinding::bind(microphones_, settings, core::setting::microphoneUID);
    SettingBinding::bind(suppressEcho_, settings, core::setting::suppressEcho);
    SettingBinding::bind(voiceProcessing_, settings, core::setting::voiceProcessing);

    connect(&permissions_, &Permissions::microphoneChanged, this, &AudioSection::refreshPermissions);
    connect(&permissions_, &Permissions::systemAudioChanged, this, &AudioSection::refreshPermissions);
    connect(&permissions_, &Permissions::screenRecordingChanged, this, &AudioSection::refreshPermissions);
    // The running check has its own signal, so the spinner and the Test button are updated even
    // when the permission itself stays the same.
    connect(&permissions_, &Permissions::isTestingSystemAudioChanged, this,
            &AudioSection::refreshPermissions);
    // Gives the picker its "System default" entry before any devices are known. It has to come
    // after the microphone binding is made, as setDevices() uses that pointer and nothing sets it
    // earlier.
    setDevices({});
    refreshPermissions();
}

// Replaces the whole list, so callers pass the complete set of devices and not a difference. With
// two devices the picker holds three entries: "System default" at index 0 and the devices at 1 and
// 2. An empty vector leaves just the first entry.
void AudioSection::setDevices(const std::vector<core::AudioInputDevice>& devices) {
    devices_ = devices;
    microphones_->clear();
    microphones_->addItem(QStringLiteral("System default"), QString());
    // The uid travels as item data, so a choice is identified by device and not by its name or
    // place in the list.
    for (const core::AudioInputDevice& device : devices_)
        microphones_->addItem(device.name, device.uid);
    // Refilling an emptied combo box selects its first entry by itself, so without this step the
    // picker would show "System default" whatever device is stored.
    microphone_->show();
}

// Reads all states again on any signal, which makes it harmless to call repeatedly and in any
// order.
void AudioSection::refreshPermissions() {
    const PermissionState microphone = permissions_.microphone();
    const PermissionState systemAudio = permissions_.systemAudio();
    const PermissionState screen = permissions_.screenRecording();
    microphoneRow_->setCaption(QStringLiteral("Your side of the conversation · ") +
                               permissionText(microphone));
    systemAudioRow_->setCaption(QStringLiteral("The other participants · ") + permissionText(systemAudio));
    screenRow_->setCaption(QStringLiteral("Needed for screenshots · ") + permissionText(screen));
    // The allow buttons stay for every state other than granted, a denied one included.
    allowMicrophone_->setVisible(microphone != PermissionState::granted);
    // Stricter than the buttons around it: the way to the system settings appears only after a
    // denial, so a state that is merely undecided leaves just the Test button.
    openSettings_->setVisible(systemAudio == PermissionState::denied);
    allowScreen_->setVisible(screen != PermissionState::granted);
    const bool testing = permissions_.isTestingSystemAudio();
    // Disabled while a check runs, so a second one cannot be started from here.
    test_->setEnabled(!testing);
    testSpinner_->setVisible(testing);
}

} // namespace velmo::app
