#pragma once

#include "Services/DesktopSession.h"
#include "Services/GlobalKeyGrabber.h"
#include "Services/PermissionsBackend.h"
#include "Services/SystemVoice.h"

#include <AI/OnDeviceModel.h>
#include <Audio/AudioInputDevice.h>
#include <Audio/AudioInputProcess.h>
#include <QString>
#include <Runtime/Scheduler.h>
#include <Speech/SpeechRecognizer.h>
#include <functional>
#include <memory>
#include <vector>

namespace velmo::app {

// What the self-test checks, each behind the interface a live session uses, so that a test can
// stand in for any of them. The referenced objects outlive the self-test.
struct SelfTestServices {
    core::Scheduler* mainThread = nullptr;
    // Where the database check makes its temporary files.
    QString temporaryFolder;
    std::shared_ptr<core::OnDeviceModel> onDeviceModel;
    // Configured as live sessions configure it: the general model, no grammar.
    core::SpeechRecognizer* recognizer = nullptr;
    // The voice the interviewer speaks English with; it speaks the speech check's sentence.
    std::shared_ptr<SystemVoice> systemVoice;
    std::function<std::vector<core::AudioInputDevice>()> inputDevices;
    std::function<std::vector<core::AudioInputProcess>()> processesUsingInput;
    std::function<std::unique_ptr<GlobalKeyGrabber>()> makeKeyGrabber;
    // Each call makes a fresh back-end: the permissions and the system-audio check take their own.
    std::function<std::unique_ptr<PermissionsBackend>()> makePermissionsBackend;
    DesktopSession session = DesktopSession::none;
};

} // namespace velmo::app
