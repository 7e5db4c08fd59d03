#pragma once

#include "Services/PermissionState.h"

#include <AI/EngineAvailability.h>
#include <QString>
#include <optional>

namespace velmo::core {
class AppSettings;
}

namespace velmo::app::ConnectTexts {

// The header's line under the session's title; only the two audio permissions count.
QString subtitle(PermissionState microphone, PermissionState systemAudio);
QString systemAudioCaption(PermissionState systemAudio);
// What the answers come from, or why they cannot come; for the model server also which one.
QString engineCaption(const std::optional<core::EngineAvailability>& status,
                      const core::AppSettings& settings);
// The model server's model and address: "llama3 at http://localhost:11434/v1 (this computer)".
QString serverInUse(const core::AppSettings& settings);
// A server address as stored, less any user name and password in it.
QString shownAddress(const QString& address);

} // namespace velmo::app::ConnectTexts
