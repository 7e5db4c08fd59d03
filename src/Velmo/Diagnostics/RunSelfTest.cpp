/*
 * Connects the machine's real services to the self-test, runs it and writes the report to standard
 * output. The scheduler, sound server, recogniser and device list are locals that the services
 * struct reaches through pointers and lambda captures, so they have to live until the run is over.
 */
#include "Diagnostics/RunSelfTest.h"

#include "Diagnostics/SelfTest.h"
#include "Diagnostics/SpeechSelfCheck.h"
#include "Platform/DesktopKeyGrabber.h"
#include "Services/DesktopPermissionsBackend.h"
#include "Services/Platform/SystemVoiceForLocale.h"

#include <AI/NoOnDeviceModel.h>
#include <Audio/AudioDevices.h>
#include <Audio/Platform/PulseContext.h>
#include <QDir>
#include <Runtime/EventLoopScheduler.h>
#include <Speech/Platform/PocketSphinxRecognizer.h>
#include <cstdio>

namespace velmo::app {

int runSelfTest(const SelfTestOptions& options) {
    core::EventLoopScheduler mainThread;
    // Declared before the device list that is built on it, so it is also destroyed after that
    // list.
    core::PulseContext soundServer;
    core::PocketSphinxRecognizer recognizer;
    const core::AudioDevices devices(soundServer);
    const DesktopSession session = currentDesktopSession();

    SelfTestServices services;
    services.mainThread = &mainThread;
    services.temporaryFolder = QDir::tempPath();
    services.onDeviceModel = std::make_shared<core::NoOnDeviceModel>();
    services.recognizer = &recognizer;
    // Takes the locale from the speech check itself, so the voice requested and the check use the
    // same language.
    services.systemVoice = makeSystemVoice(QLocale(SpeechSelfCheck::locale), mainThread);
    services.inputDevices = [&devices] { return devices.inputDevices(); };
    services.processesUsingInput = [&devices] { return devices.processesUsingInput(); };
    services.makeKeyGrabber = [session] { return makeDesktopKeyGrabber(session); };
    services.makePermissionsBackend = [&] {
        return std::make_unique<DesktopPermissionsBackend>(
            soundServer, mainThread, DesktopPermissionsBackend::defaultCheckSoundPath());
    };
    services.session = session;

    // The temporary SelfTest takes over the services and lives until the end of this statement, so
    // it still exists while the report text is made.
    const QByteArray text = SelfTest::reportText(SelfTest(std::move(services)).run(options.includeAudio));
    // Writes by length, so the text is never read as a format string. The flush then pushes it out
    // before the function returns.
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace velmo::app
