#pragma once

#include "Live/AudioCapturing.h"

#include <QString>
#include <memory>
#include <optional>

namespace velmo::app {

// What Permissions asks of the desktop and the sound server. Called on the main thread.
class PermissionsBackend {
public:
    virtual ~PermissionsBackend() = default;

    // Whether the sound server lists a source that is not the monitor of an output; nothing when
    // the server cannot be reached. Blocks for at most the sound server's query time limit.
    virtual std::optional<bool> hasMicrophone() = 0;
    // A capture of what the default output plays, this application's own sounds included.
    virtual std::unique_ptr<core::AudioCapturing> makeSystemAudioTap() = 0;
    // Starts the short check sound on the default output and returns at once.
    virtual void playCheckSound() = 0;
    // Starts the desktop's sound settings. Nothing when one was started, else the sentence that
    // tells the user what to install.
    virtual std::optional<QString> openSoundSettings() = 0;
};

} // namespace velmo::app
