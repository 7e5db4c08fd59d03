/*
 * Derives the connect step's button states from the capture switches, a running start and the
 * engine's status: with system audio on, nothing starting and no status yet, Start is enabled and
 * practice is not.
 */
#include "Screens/Connect/ConnectFooter.h"

namespace velmo::app {

ConnectFooter ConnectFooter::of(bool captureMicrophone, bool captureSystemAudio, bool isStarting,
                                const std::optional<core::EngineAvailability>& engineStatus) {
    const bool captures = captureMicrophone || captureSystemAudio;
    ConnectFooter footer;
    footer.startEnabled = captures && !isStarting;
    footer.startHelp = captures ? QStringLiteral("Start transcribing")
                                : QStringLiteral("Turn on the microphone or system audio to start.");
    footer.practiseEnabled = !isStarting && engineStatus && engineStatus->isReady();
    return footer;
}

} // namespace velmo::app
