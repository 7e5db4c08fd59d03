#include "Screens/Connect/ScreenSharingRow.h"

#include "Components/ToggleSwitch.h"
#include "Settings/AppSettings.h"

namespace velmo::app {

ScreenSharingRow::ScreenSharingRow(core::AppSettings& settings, QWidget* parent)
    : SettingRow(QString(), QStringLiteral("Hide from screen sharing"), QString(), nullptr, parent),
      settings_(settings), switch_(new ToggleSwitch(QStringLiteral("Hide from screen sharing"), this)) {
    connect(switch_, &ToggleSwitch::toggled, &settings_, &core::AppSettings::setHideFromScreenShare);
    setTrailing(switch_);
    connect(&settings_, &core::AppSettings::hideFromScreenShareChanged, this, &ScreenSharingRow::refresh);
    refresh();
}

void ScreenSharingRow::refresh() {
    const bool hidden = settings_.hideFromScreenShare();
    setSymbol(hidden ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    setCaption(hidden ? QStringLiteral("TalkZaffo's windows are left out of screen sharing and recordings.")
                      : QStringLiteral("TalkZaffo's windows are visible when you share your screen."));
    const QSignalBlocker blocker(switch_);
    switch_->setChecked(hidden);
}

} // namespace velmo::app
