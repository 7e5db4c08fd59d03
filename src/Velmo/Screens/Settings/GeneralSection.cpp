/*
 * Lays out the application-wide settings: theme, screen-share hiding, meeting detection, taskbar
 * entry, tray icon and quitting. The constructor creates the controls, fills the theme picker,
 * places each in a row and lastly binds it to its setting. After that the bindings link controls
 * and settings, and no further method is needed. Whether a tray exists is decided by the caller
 * once, at construction, and quitting is left to a callback.
 */
#include "Screens/Settings/GeneralSection.h"

#include "Components/SegmentedPicker.h"
#include "Components/SettingBinding.h"
#include "Components/ToggleSwitch.h"

#include <QPushButton>

namespace velmo::app {

GeneralSection::GeneralSection(core::AppSettings& settings, bool trayAvailable, std::function<void()> quit,
                               QWidget* parent)
    : SettingsSection(QStringLiteral("General"), parent),
      appearance_(new SegmentedPicker(QStringLiteral("Appearance"))),
      hideFromSharing_(new ToggleSwitch(QStringLiteral("Hide from screen sharing"))),
      meetings_(new ToggleSwitch(QStringLiteral("Meeting detection"))),
      taskbar_(new ToggleSwitch(QStringLiteral("Show in the taskbar"))),
      tray_(new ToggleSwitch(QStringLiteral("Show in the system tray"))) {
    // Segments are added with a title and an icon but no stored value, so keep their order in step
    // with the theme setting they are bound to: Auto, Light, Dark.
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
    // The caption tells the user what is observed, so it has to be kept true if the detection
    // changes.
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
    // The caption is picked once from trayAvailable; a tray that appears later changes neither it
    // nor the switch until the section is built again.
    addSettingRow(QStringLiteral("menubar.rectangle"), QStringLiteral("Show in the system tray"),
                  trayAvailable ? QStringLiteral("When off, there is no TalkZaffo icon in the system tray.")
                                : QStringLiteral("This desktop has no system tray to show an icon in."),
                  tray_);
    // Without a tray the switch cannot be operated, but it is still bound below, so it can show
    // the stored preference.
    tray_->setEnabled(trayAvailable);
    QPushButton* quitButton = makeButton(QStringLiteral("Quit"));
    addSettingRow(
        QStringLiteral("power"), QStringLiteral("Quit TalkZaffo"),
        QStringLiteral("With the taskbar entry and the tray icon off, TalkZaffo keeps running after "
                       "you close its window. Open it again from your applications menu; Ctrl+Q in "
                       "its window quits it."),
        quitButton);

    // The theme picker is bound after its segments are added, so there is something to select when
    // the stored value is shown.
    SettingBinding::bind(appearance_, settings, core::setting::appTheme);
    SettingBinding::bind(hideFromSharing_, settings, core::setting::hideFromScreenShare);
    SettingBinding::bind(meetings_, settings, core::setting::detectMeetings);
    // The setting names differ from the labels: showDockIcon is the taskbar entry, and
    // showMenuBarIcon in the next line is the tray icon.
    SettingBinding::bind(taskbar_, settings, core::setting::showDockIcon);
    SettingBinding::bind(tray_, settings, core::setting::showMenuBarIcon);
    // The callback is moved into the lambda, so it lives as long as the connection. An empty one
    // makes the button do nothing.
    connect(quitButton, &QPushButton::clicked, this, [quit = std::move(quit)] {
        if (quit)
            quit();
    });
}

} // namespace velmo::app
