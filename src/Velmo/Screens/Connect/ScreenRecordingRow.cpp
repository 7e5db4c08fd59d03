/*
 * Shows whether screen recording is allowed and offers a way to ask for it. A click goes straight
 * to Permissions, and the row is updated when screenRecordingChanged arrives and refresh reads the
 * state again. The constructor calls refresh once itself, so the row is right before the first
 * signal.
 */
#include "Screens/Connect/ScreenRecordingRow.h"

#include "Components/Theme.h"
#include "Screens/Connect/StatusLabel.h"
#include "Services/Permissions.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace velmo::app {

ScreenRecordingRow::ScreenRecordingRow(Permissions& permissions, QWidget* parent)
    : SettingRow(QStringLiteral("camera.viewfinder"), QStringLiteral("Screen recording"),
                 QStringLiteral("Enables screenshots. Optional."), nullptr, parent),
      permissions_(permissions) {
    auto* controls = new QWidget(this);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    allow_ = new QPushButton(QStringLiteral("Allow access"), controls);
    connect(allow_, &QPushButton::clicked, &permissions_, &Permissions::requestScreenRecording);
    allowed_ = new StatusLabel(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Allowed"),
                               Theme::live(), controls);
    row->addWidget(allow_);
    row->addWidget(allowed_);
    setTrailing(controls);
    connect(&permissions_, &Permissions::screenRecordingChanged, this, &ScreenRecordingRow::refresh);
    refresh();
}

void ScreenRecordingRow::refresh() {
    // Any state but granted counts as not allowed, so exactly one of the button and the label is
    // shown.
    const bool granted = permissions_.screenRecording() == PermissionState::granted;
    allow_->setVisible(!granted);
    allowed_->setVisible(granted);
}

} // namespace velmo::app
