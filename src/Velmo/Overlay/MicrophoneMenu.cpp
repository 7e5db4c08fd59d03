/*
 * Offers the input devices as an exclusive choice. Showing the button or a change of the
 * microphone's state asks the device list for a refresh; the answer comes later as devicesChanged
 * and rebuilds the menu if it is open. A closed menu is left alone, as its next opening reads the
 * list anyway.
 */
#include "Overlay/MicrophoneMenu.h"

#include "Live/LiveSession.h"
#include "Overlay/InputDeviceList.h"
#include "Settings/AppSettings.h"

#include <QActionGroup>
#include <QMenu>

namespace velmo::app {

MicrophoneMenu::MicrophoneMenu(core::LiveSession& live, const core::AppSettings& settings,
                               InputDeviceList& devices, QWidget* parent)
    : MenuButton(QStringLiteral("chevron.down"), 9, QSizeF(14, buttonHeight), parent), live_(live),
      settings_(settings), devices_(devices) {
    setHelp(QStringLiteral("Select microphone"));
    connect(&live_.state(), &core::LiveState::microphoneChanged, this, [this] { devices_.refresh(); });
    connect(&devices_, &InputDeviceList::devicesChanged, this, [this] {
        if (menu()->isVisible()) {
            rebuild();
        }
    });
}

void MicrophoneMenu::showEvent(QShowEvent* event) {
    MenuButton::showEvent(event);
    devices_.refresh();
}

void MicrophoneMenu::fill(QMenu& menu) {
    QMenu* entries = &menu;
    // The group keeps one entry checked at a time; as a child of the menu it is deleted by the
    // next rebuild().
    auto* choices = new QActionGroup(entries);
    const QString chosen = settings_.microphoneUID();
    const auto add = [&](const QString& title, const QString& uid) {
        QAction* action = entries->addAction(title);
        action->setCheckable(true);
        // A chosen device that the list does not contain leaves no entry checked.
        action->setChecked(chosen == uid);
        choices->addAction(action);
        // The id is copied into the handler, because the reference ends long before the entry is
        // clicked.
        connect(action, &QAction::triggered, this, [this, uid] { live_.selectMicrophone(uid); });
    };
    add(QStringLiteral("System default"), QString());
    entries->addSeparator();
    for (const core::AudioInputDevice& device : devices_.devices()) {
        add(device.name, device.uid);
    }
}

} // namespace velmo::app
