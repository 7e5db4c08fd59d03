#pragma once

#include "Model/AccountModel.h"
#include "Model/EngineFactory.h"
#include "Model/LiveOverlay.h"
#include "Model/SaveLocationChooser.h"
#include "Model/TextClipboard.h"
#include "Services/HotkeyManager.h"
#include "Services/MeetingMonitor.h"
#include "Services/Permissions.h"
#include "Services/SpeechPlayer.h"
#include "Services/SystemVoice.h"

#include <Live/LiveAudioBackend.h>
#include <Live/ScreenCapturing.h>
#include <QString>
#include <Runtime/Clock.h>
#include <Runtime/Scheduler.h>
#include <Settings/AppConfig.h>
#include <Settings/AppSettings.h>
#include <Speech/SpeechRecognizer.h>
#include <Storage/Database.h>
#include <functional>
#include <memory>
#include <optional>

namespace velmo::app {

// Everything the application model works with, handed in so that the whole model runs over an
// in-memory database, fake services and virtual time.
struct AppModelServices {
    core::AppSettings& settings;
    std::shared_ptr<core::Database> database;
    core::AppConfig config;
    // Absent when the build names no cloud service.
    AccountModel* account = nullptr;
    // A direct cloud key; an empty text counts as none.
    std::optional<QString> directKey;
    std::shared_ptr<EngineFactory> engines;
    // What the practice interviewer's voice plays through.
    std::shared_ptr<SpeechPlayer> speechPlayer;
    std::shared_ptr<SystemVoice> systemVoice;
    std::shared_ptr<SaveLocationChooser> saveLocations;
    std::shared_ptr<TextClipboard> clipboard;
    // Whose languages the overlay's language menu offers.
    std::shared_ptr<const core::SpeechRecognizer> speechRecognizer;
    std::unique_ptr<Permissions> permissions;
    std::unique_ptr<HotkeyManager> hotkeys;
    std::unique_ptr<MeetingMonitor> meetingMonitor;
    const core::Clock& clock;
    core::Scheduler& scheduler;
    // What live sessions capture and recognise with; without one no audio source starts.
    std::shared_ptr<core::LiveAudioBackend> audioBackend = nullptr;
    // Builds each live session's overlay; without one sessions run with none.
    LiveOverlayFactory overlays = {};
    // A screen capturer for each live session, taking the screen the provider names (any thread).
    std::function<std::shared_ptr<core::ScreenCapturing>(std::function<std::optional<quint32>()> displayID)>
        screenCapturers = {};
};

} // namespace velmo::app
