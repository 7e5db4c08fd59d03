#pragma once

#include "Audio/Platform/PulseContext.h"
#include "Services/WavSound.h"

#include <QString>
#include <optional>
#include <pulse/stream.h>

namespace velmo::app {

// Plays one short sound, read once from a WAV file, on the sound server's default output.
//
// Threading: construction, `play` and destruction on the main thread. The stream's callbacks run
// on the sound-server loop with its lock held and only hand over the sound's bytes; the sound is
// never changed after construction. Destruction ends a sound still playing.
class PulseSoundPlayer {
public:
    PulseSoundPlayer(core::PulseContext& context, const QString& wavPath);
    ~PulseSoundPlayer();
    PulseSoundPlayer(const PulseSoundPlayer&) = delete;
    PulseSoundPlayer& operator=(const PulseSoundPlayer&) = delete;

    bool hasSound() const { return sound_.has_value(); }
    // Starts the sound from its beginning, ending a run still playing. Nothing happens when the
    // file could not be read or the server is not there.
    void play();

private:
    void releaseStreamLocked();
    static void onWritable(pa_stream* stream, std::size_t bytes, void* self);

    core::PulseContext& context_;
    const std::optional<WavSound> sound_;
    // Guarded by the loop lock.
    pa_stream* stream_ = nullptr;
    qsizetype written_ = 0;
};

} // namespace velmo::app
