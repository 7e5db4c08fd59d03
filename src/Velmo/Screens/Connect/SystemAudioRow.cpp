/*
 * Lets the user turn capture of system audio on or off and test whether it works. The switch
 * writes the setting and the buttons call Permissions, yet none of them updates the row directly:
 * refresh does so when the setting, the permission state or the testing flag reports a change. It
 * reads all three afresh on each call, so the order in which the signals arrive does not matter.
 */
#include "Screens/Connect/SystemAudioRow.h"

#include "Components/Theme.h"
#include "Components/ToggleSwitch.h"
#include "Screens/Connect/ConnectTexts.h"
#include "Screens/Connect/SpinnerButton.h"
#include "Screens/Connect/StatusLabel.h"
#include "Services/Permissions.h"
#include "Settings/AppSettings.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace velmo::app {

SystemAudioRow::SystemAudioRow(core::AppSettings& settings, Permissions& permissions, QWidget* parent)
    : SettingRow(QStringLiteral("laptopcomputer"), QStringLiteral("System audio"), QString(), nullptr,
                 parent),
      settings_(settings), permissions_(permissions) {
    auto* controls = new QWidget(this);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    openSettings_ = new QPushButton(QStringLiteral("Open Settings"), controls);
    connect(openSettings_, &QPushButton::clicked, this,
            [this] { permissions_.openSettings(Permissions::Pane::systemAudio); });
    allowed_ = new StatusLabel(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Allowed"),
                               Theme::live(), controls);
    // Created without text; refresh gives it its label.
    test_ = new SpinnerButton(QString(), controls);
    test_->setToolTip(testHelp);
    // Queued, so the test begins after the click has been handled, and refresh does not disable
    // the button inside its own click signal.
    connect(test_, &QPushButton::clicked, &permissions_, &Permissions::testSystemAudio, Qt::QueuedConnection);
    switch_ = new ToggleSwitch(QStringLiteral("Use system audio"), controls);
    connect(switch_, &ToggleSwitch::toggled, &settings_, &core::AppSettings::setCaptureSystemAudio);

    row->addWidget(openSettings_);
    row->addWidget(allowed_);
    row->addWidget(test_);
    row->addWidget(switch_);
    setTrailing(controls);

    connect(&permissions_, &Permissions::systemAudioChanged, this, &SystemAudioRow::refresh);
    connect(&permissions_, &Permissions::isTestingSystemAudioChanged, this, &SystemAudioRow::refresh);
    connect(&settings_, &core::AppSettings::captureSystemAudioChanged, this, &SystemAudioRow::refresh);
    refresh();
}

void SystemAudioRow::refresh() {
    const PermissionState state = permissions_.systemAudio();
    const bool captured = settings_.captureSystemAudio();
    const bool testing = permissions_.isTestingSystemAudio();
    setCaption(ConnectTexts::systemAudioCaption(state));
    // While captured, a denied state shows Open Settings beside Test, and a granted one shows
    // Allowed beside Test again. Without capture only the switch is left.
    openSettings_->setVisible(captured && state == PermissionState::denied);
    allowed_->setVisible(captured && state == PermissionState::granted);
    test_->setVisible(captured);
    test_->setSpinning(testing);
    test_->setLabel(state == PermissionState::granted ? QStringLiteral("Test again")
                                                      : QStringLiteral("Test"));
    test_->setEnabled(!testing);
    // Showing the setting must not emit toggled, which would write the value back through
    // setCaptureSystemAudio.
    const QSignalBlocker blocker(switch_);
    switch_->setChecked(captured);
}

} // namespace velmo::app
