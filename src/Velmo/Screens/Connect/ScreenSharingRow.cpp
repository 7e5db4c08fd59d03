/*
 * Mirrors the hide-from-sharing preference in a disabled switch and a symbol, with data going one
 * way, from the settings through refresh to the row, and no connection here writing back.
 */
#include "Screens/Connect/ScreenSharingRow.h"

#include "Components/ScreenShareHiding.h"
#include "Components/ToggleSwitch.h"
#include "Settings/AppSettings.h"

namespace velmo::app {

ScreenSharingRow::ScreenSharingRow(core::AppSettings& settings, QWidget* parent)
    : SettingRow(QString(), QStringLiteral("Hide from screen sharing"), screenShareHidingUnavailable, nullptr,
                 parent),
      settings_(settings), switch_(new ToggleSwitch(QStringLiteral("Hide from screen sharing"), this)) {
    // Only shows the preference: nothing on X11 can honour it.
    switch_->setEnabled(false);
    switch_->setToolTip(screenShareHidingUnavailable);
    setToolTip(screenShareHidingUnavailable);
    setTrailing(switch_);
    connect(&settings_, &core::AppSettings::hideFromScreenShareChanged, this, &ScreenSharingRow::refresh);
    // Sets the first symbol and switch position, as the base class was given an empty symbol name
    // above.
    refresh();
}

void ScreenSharingRow::refresh() {
    const bool hidden = settings_.hideFromScreenShare();
    setSymbol(hidden ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    switch_->setChecked(hidden);
}

} // namespace velmo::app
