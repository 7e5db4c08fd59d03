#pragma once

#include "Audio/AudioInputDevice.h"
#include "Audio/AudioInputProcess.h"
#include "Audio/Platform/PulseContext.h"

#include <optional>
#include <vector>

namespace velmo::core {

// A device id: the sound server's index of a source, valid while that source exists.
using AudioDeviceID = quint32;

// Questions about the sound server's devices and recorders. Stateless blocking queries: call
// them from any thread but the sound-server loop's own. They never fail: what cannot be read is
// left out, and an absent or stuck server gives empty answers within the context's time limit.
class AudioDevices {
public:
    explicit AudioDevices(PulseContext& context);

    // The sources that are not monitors of an output, in the server's order: uid is the source
    // name, name its description; isDefault marks the server's default source.
    std::vector<AudioInputDevice> inputDevices() const;
    // The index of the server's default source.
    std::optional<AudioDeviceID> defaultInputDeviceID() const;
    // The index of the source whose name is exactly `uid`. Monitors count too: they are how the
    // server records an output device.
    std::optional<AudioDeviceID> deviceID(const QString& uid) const;
    // The other processes recording from an input now: streams that run (not corked) from a
    // source that is not a monitor, opened by a client, in the server's order. The identifier is
    // the Flatpak app id, else application.id, else application.process.binary, else
    // "pid:" and the pid. Duplicates are kept.
    std::vector<AudioInputProcess> processesUsingInput() const;
    // The same, or nothing when the server could not be read in full within the time limit, so
    // that a caller can tell "nobody records" from "no answer".
    std::optional<std::vector<AudioInputProcess>> readProcessesUsingInput() const;

private:
    struct Source {
        AudioDeviceID index = 0;
        QString name;
        QString description;
        bool hasDescription = false;
        bool isMonitor = false;
    };
    struct Snapshot;

    std::optional<Snapshot> read(bool withDefault, bool withRecorders) const;

    PulseContext& context_;
};

} // namespace velmo::core
