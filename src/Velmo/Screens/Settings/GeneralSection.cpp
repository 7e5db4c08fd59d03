#include "Screens/Settings/GeneralSection.h"

#include "Components/SegmentedPicker.h"
#include "Components/ToggleSwitch.h"

#include <QPushButton>
#include <Settings/AppSettings.h>

namespace velmo::app {

GeneralSection::GeneralSection(core::AppSettings& settings, bool trayAvailable, std::function<void()> quit,
                               QWidget* parent)
    : SettingsSection(QStringLiteral("General"), parent), settings_(settings),
      appearance_(new SegmentedPicker(QStringLiteral("Appearance"))),
      hideFromSharing_(new ToggleSwitch(QStringLiteral("Hide from screen sharing"))),
      meetings_(new ToggleSwitch(QStringLiteral("Meeting detection"))),
      taskbar_(new ToggleSwitch(QStringLiteral("Show in the taskbar"))),
      tray_(new ToggleSwitch(QStringLiteral("Show in the system tray"))) {
    appearance_->addSegment(QStringLiteral("Auto"), QStringLiteral("circle.lefthalf.filled"));
    appearance_->addSegment(QStringLiteral("Light"), QStringLiteral("sun.max"));
    appearance_->addSegment(QStringLiteral("Dark"), QStringLiteral("moon"));
    addSettingRow(QStringLiteral("circle.lefthalf.filled"), QStringLiteral("Appearance"),
                  QStringLiteral("Theme of this window"), appearance_);
    // The preference is kept for other systems; nothing on a Linux desktop can honour it.
    addSettingRow(
        QStringLiteral("eye.slash"), QStringLiteral("Hide from screen sharing"),
        QStringLiteral("Not supported here: Linux desktops cannot keep a window out of screen "
                       "sharing and recordings. TalkZaffo's own screenshots leave its windows out."),
        hideFromSharing_);
    addSettingRow(
        QStringLiteral("dot.radiowaves.left.and.right"), QStringLiteral("Meeting detection"),
        QStringLiteral("Offer to start a session when Zoom, Teams, Meet in a browser or another call "
                       "app starts using the microphone. Checks which apps use the microphone; no "
                       "audio is captured."),
        meetings_);
    addSettingRow(QStringLiteral("dock.rectangle"), QStringLiteral("Show in the taskbar"),
                  QStringLiteral("When off, TalkZaffo is left out of the taskbar and the app switcher "
                                 "(Alt+Tab)."),
                  taskbar_);
    addSettingRow(QStringLiteral("menubar.rectangle"), QStringLiteral("Show in the system tray"),
                  trayAvailable ? QStringLiteral("When off, there is no TalkZaffo icon in the system tray.")
                                : QStringLiteral("This desktop has no system tray to show an icon in."),
                  tray_);
    tray_->setEnabled(trayAvailable);
    QPushButton* quitButton = makeButton(QStringLiteral("Quit"));
    addSettingRow(
        QStringLiteral("power"), QStringLiteral("Quit TalkZaffo"),
        QStringLiteral("With the taskbar entry and the tray icon off, TalkZaffo keeps running after "
                       "you close its window. Open it again from your applications menu; Ctrl+Q in "
                       "its window quits it."),
        quitButton);

    connect(appearance_, &SegmentedPicker::activated, this,
            [this](int index) { settings_.setAppTheme(static_cast<core::ThemeChoice>(index)); });
    connect(hideFromSharing_, &ToggleSwitch::clicked, this,
            [this](bool on) { settings_.setHideFromScreenShare(on); });
    connect(meetings_, &ToggleSwitch::clicked, this, [this](bool on) { settings_.setDetectMeetings(on); });
    connect(taskbar_, &ToggleSwitch::clicked, this, [this](bool on) { settings_.setShowDockIcon(on); });
    connect(tray_, &ToggleSwitch::clicked, this, [this](bool on) { settings_.setShowMenuBarIcon(on); });
    connect(quitButton, &QPushButton::clicked, this, [quit = std::move(quit)] {
        if (quit)
            quit();
    });
    connect(&settings_, &core::AppSettings::changed, this, &GeneralSection::refresh);
    refresh();
}

void GeneralSection::refresh() {
    appearance_->setCurrentIndex(static_cast<int>(settings_.appTheme()));
    hideFromSharing_->setChecked(settings_.hideFromScreenShare());
    meetings_->setChecked(settings_.detectMeetings());
    taskbar_->setChecked(settings_.showDockIcon());
    tray_->setChecked(settings_.showMenuBarIcon());
}

} // namespace velmo::app
