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
// What the answers come from, or why they cannot come.
QString engineCaption(const std::optional<core::EngineAvailability>& status,
                      const core::AppSettings& settings);
// A server address as stored, less any user name and password in it.
QString shownAddress(const QString& address);

} // namespace velmo::app::ConnectTexts
