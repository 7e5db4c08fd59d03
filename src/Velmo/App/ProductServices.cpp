/*
 * Builds the long-lived back-ends once and then equips an application model with a bundle of
 * services made over them. Preferences pass from the defaults through the store into the settings,
 * and are written out again on destruction. The bundle and its factories hold plain references and
 * pointers to the scheduler, the sound server, the device list and the colour scheme. This object
 * must therefore outlive everything made from the bundle.
 */
#include "App/ProductServices.h"

#include "App/FileDialogSaveLocationChooser.h"
#include "App/ProductEngineFactory.h"
#include "App/SystemClipboard.h"
#include "App/WindowLiveOverlay.h"
#include "Components/SystemColorScheme.h"
#include "Overlay/InputDeviceList.h"
#include "Platform/DesktopKeyGrabber.h"
#include "Platform/OwnWindows.h"
#include "Platform/ScreenCaptureService.h"
#include "Services/DesktopPermissionsBackend.h"
#include "Services/DesktopSession.h"
#include "Services/Platform/PulseSpeechPlayer.h"
#include "Services/Platform/SystemVoiceForLocale.h"

#include <AI/NoOnDeviceModel.h>
#include <Audio/AudioDevices.h>
#include <Live/DeviceAudioBackend.h>
#include <QGuiApplication>
#include <QWindow>
#include <Runtime/SystemClock.h>
#include <Settings/LocalState.h>
#include <Settings/UserDefaultsStore.h>
#include <Speech/Platform/PocketSphinxRecognizer.h>

namespace velmo::app {

// Members are initialised in the order the header declares them, not the order written here. The
// scheduler must stay ahead of the defaults, the defaults ahead of the store, and the sound server
// ahead of the device list that is built on it. `settings_` is missing from this list and stays
// null until the body has dealt with the former preferences.
ProductServices::ProductServices(FormerPreferences former)
    : defaults_(std::make_shared<core::UserDefaults>(core::UserDefaults::defaultConfigHome(),
                                                     QStringLiteral("TalkZaffo"), core::SystemClock::shared(),
                                                     scheduler_)),
      store_(std::make_shared<core::UserDefaultsStore>(defaults_)),
      pulse_(std::make_unique<core::PulseContext>()),
      recognizer_(std::make_shared<core::PocketSphinxRecognizer>()),
      inputDevices_(std::make_unique<InputDeviceList>(*pulse_)),
      systemScheme_(std::make_unique<SystemColorScheme>(QDBusConnection::sessionBus())) {
    // The settings copy every value when they are made, so the former ones must be in by then.
    // The system-audio check's result belongs to the former installation and is not taken.
    if (former == FormerPreferences::adopted)
        defaults_->adoptPreferences(formerDomain, {core::LocalState::systemAudioVerifiedKey()});
    settings_ = std::make_unique<core::AppSettings>(store_);
}

// The members are destroyed after this body, in reverse order, so the scheduler the defaults were
// given still exists during this last write.
ProductServices::~ProductServices() {
    defaults_->synchronize();
}

// The settings and the store come from the caller and need not be the ones this object owns; the
// sound server, recogniser, scheduler, device list and colour scheme are always its own.
AppModelServices ProductServices::modelServices(core::AppSettings& settings,
                                                std::shared_ptr<core::KeyValueStore> store,
                                                std::shared_ptr<core::Database> database,
                                                core::AppConfig config, AccountModel* account,
                                                std::optional<QString> directKey) {
    const auto session = currentDesktopSession();
    // A reference to the member, so the capturer factory below, which captures it by reference,
    // stays valid after this function returns and for as long as this object lives.
    auto& scheduler = scheduler_;
    // Our own windows, left out of every screenshot.
    auto ownWindows = std::make_shared<OwnWindows>([] {
        // The list is put together at each call, so windows opened later are found too. Hidden
        // windows are left out.
        QList<QWindow*> windows;
        for (auto* window : QGuiApplication::topLevelWindows())
            if (window->isVisible())
                windows.append(window);
        return windows;
    });
    // As with the scheduler, this names the object itself, which the meeting monitor's callback
    // uses long after this function has returned.
    auto& pulse = *pulse_;
    // The plain pointer must be taken before the manager is moved into the result, as the
    // moved-from pointer is null. The move does not change the address of the manager, so the
    // pointer stays good.
    auto hotkeys = std::make_unique<HotkeyManager>(makeDesktopKeyGrabber(session));
    // The model keeps the manager for longer than any overlay.
    const HotkeyManager* registeredKeys = hotkeys.get();
    // The fields are initialised in the order written. `store` is passed by copy because both the
    // permissions and the audio backend need it; the arguments that are moved are used only once.
    return AppModelServices{
        .settings = settings,
        .database = std::move(database),
        .config = std::move(config),
        .account = account,
        .directKey = std::move(directKey),
        .engines =
            std::make_shared<ProductEngineFactory>(std::make_shared<core::NoOnDeviceModel>(), scheduler),
        .speechPlayer = std::make_shared<PulseSpeechPlayer>(pulse, scheduler),
        .systemVoice = makeSystemVoice(QLocale::system(), scheduler),
        .saveLocations = std::make_shared<FileDialogSaveLocationChooser>(),
        .clipboard = std::make_shared<SystemClipboard>(),
        .speechRecognizer = recognizer_,
        .permissions = std::make_unique<Permissions>(
            std::make_unique<DesktopPermissionsBackend>(pulse, scheduler,
                                                        DesktopPermissionsBackend::defaultCheckSoundPath()),
            store, scheduler, session),
        .hotkeys = std::move(hotkeys),
        .meetingMonitor = std::make_unique<MeetingMonitor>(
            [&pulse] { return core::AudioDevices(pulse).readProcessesUsingInput(); }, scheduler),
        .clock = core::SystemClock::shared(),
        .scheduler = scheduler,
        .audioBackend = std::make_shared<core::DeviceAudioBackend>(pulse, *recognizer_, scheduler, store),
        .overlays = [devices = inputDevices_.get(), registeredKeys, systemScheme = systemScheme_.get()](
                        core::LiveSession& live, core::AppSettings& overlaySettings,
                        OverlayHost host) -> std::unique_ptr<LiveOverlay> {
            // Each call makes a new overlay, but all overlays share the same device list, key
            // manager and colour scheme.
            return std::make_unique<WindowLiveOverlay>(live, overlaySettings, std::move(host), *devices,
                                                       registeredKeys, *systemScheme);
        },
        .screenCapturers =
            [&scheduler, ownWindows](std::function<std::optional<quint32>()> displayID) {
                // Each capturer has its own display callback, while the provider of our own
                // windows is shared between them.
                return std::make_shared<ScreenCaptureService>(scheduler, std::move(displayID), ownWindows);
            },
    };
}

} // namespace velmo::app
