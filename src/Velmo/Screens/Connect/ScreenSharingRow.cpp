#include "Screens/Connect/ScreenSharingRow.h"

#include "Settings/AppSettings.h"

#include <QCheckBox>

namespace velmo::app {

ScreenSharingRow::ScreenSharingRow(core::AppSettings& settings, QWidget* parent)
    : SettingRow(QString(), QStringLiteral("Hide from screen sharing"), QString(), nullptr, parent),
      settings_(settings), switch_(new QCheckBox(this)) {
    switch_->setAccessibleName(QStringLiteral("Hide from screen sharing"));
    connect(switch_, &QCheckBox::toggled, &settings_, &core::AppSettings::setHideFromScreenShare);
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
