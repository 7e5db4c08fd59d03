/*
 * Runs Permissions with its desktop backend against real sound servers, to check the microphone
 * state and the system audio check from playing the sound to storing the result. RealPermissions
 * joins the connection, the scheduler and an in-memory store, and the tests wait on the event loop
 * because the servers answer in their own time. Tests that need a muted output, a missing input or
 * a stopped server start a private one, so the shared server stays as it was.
 */
#include "Audio/Platform/PulseContext.h"
#include "PrivateSoundServer.h"
#include "Runtime/EventLoopScheduler.h"
#include "Services/DesktopPermissionsBackend.h"
#include "Services/Permissions.h"
#include "Settings/InMemoryStore.h"
#include "support/EventLoopWait.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace velmo::app;
using velmo::core::EventLoopScheduler;
using velmo::core::InMemoryStore;
using velmo::core::LocalState;
using velmo::core::PulseContext;
using velmo::test::waitUntil;

namespace {

const QString checkSound = QStringLiteral(VELMO_RESOURCES_DIR "/sounds/system-audio-check.wav");

PulseContext::Options on(const QString& server) {
    PulseContext::Options options;
    options.server = server;
    return options;
}

// Permissions over a real sound server: the shared one when `server` is empty.
class RealPermissions {
public:
    explicit RealPermissions(const QString& server = {})
        : context(on(server)),
          permissions(std::make_unique<DesktopPermissionsBackend>(context, scheduler, checkSound), store,
                      scheduler, DesktopSession::x11) {}

    // Runs the check to its end.
    bool check() {
        // This call returns while the check is still going, so the flag is watched until it
        // clears. A true result says that the check ended, not that it passed.
        permissions.testSystemAudio();
        return waitUntil([&] { return !permissions.isTestingSystemAudio(); }, 10000);
    }

    // An invalid QVariant means that no result was ever stored, which is different from a stored
    // false.
    QVariant stored() const { return store->value(LocalState::systemAudioVerifiedKey()); }

    // The order matters: permissions is built on the three members above it, and being last it is
    // destroyed first, while they still exist.
    EventLoopScheduler scheduler;
    std::shared_ptr<InMemoryStore> store = std::make_shared<InMemoryStore>();
    PulseContext context;
    Permissions permissions;
};

// Walks through three readings: granted with a real input, denied when the server answers but has
// nothing except monitors, and notDetermined when no server answers.
TEST(PermissionsAudio, TheMicrophoneIsGrantedWhileTheServerHasAnInputThatIsNotAMonitor) {
    EXPECT_EQ(RealPermissions().permissions.microphone(), PermissionState::granted);

    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    RealPermissions onlyMonitors(server.address());
    ASSERT_EQ(onlyMonitors.permissions.microphone(), PermissionState::granted);
    // Unloading by module name removes the remapped source that serves as this server's
    // microphone. The assertion before it shows that the input was there.
    server.pactl({QStringLiteral("unload-module"), QStringLiteral("module-remap-source")});
    ASSERT_TRUE(waitUntil([&] {
        // The microphone is read again on each pass, because the state does not follow the server
        // by itself within this wait.
        onlyMonitors.permissions.refresh();
        return onlyMonitors.permissions.microphone() != PermissionState::granted;
    }));
    EXPECT_EQ(onlyMonitors.permissions.microphone(), PermissionState::denied);

    ASSERT_TRUE(server.stop());
    onlyMonitors.permissions.refresh();
    EXPECT_EQ(onlyMonitors.permissions.microphone(), PermissionState::notDetermined);
}

TEST(PermissionsAudio, TheCheckPassesWhenItsSoundReachesTheDefaultOutputsMonitor) {
    RealPermissions real;
    ASSERT_TRUE(real.check());
    EXPECT_EQ(real.permissions.systemAudio(), PermissionState::granted);
    EXPECT_GT(real.permissions.systemAudioTestLevel(), Permissions::systemAudioThreshold);
    EXPECT_EQ(real.stored(), QVariant(true));
}

TEST(PermissionsAudio, TheCheckFailsCleanlyWhenNothingReachesTheMonitor) {
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    // Muting the output lets the sound play as usual while its monitor carries silence, so the
    // measured level is exactly 0.
    server.pactl({QStringLiteral("set-sink-mute"), QStringLiteral("spk"), QStringLiteral("1")});
    RealPermissions real(server.address());
    // Starts from a stored pass, so the false read afterwards proves that a failed check
    // overwrites it.
    real.store->setValue(true, LocalState::systemAudioVerifiedKey());
    ASSERT_TRUE(real.check());
    EXPECT_EQ(real.permissions.systemAudio(), PermissionState::denied);
    EXPECT_EQ(real.permissions.systemAudioTestLevel(), 0.0f);
    EXPECT_EQ(real.stored(), QVariant(false));
    // The tap is gone from the server: the only recorder left is the one of its remapped
    // microphone, which belongs to no client.
    EXPECT_TRUE(waitUntil([&] {
        // Each line of the short listing is split at tabs, and its third field is the client, a
        // dash where there is none. The listing is repeated until it fits, since the tap's stream
        // may leave the server a little after the check ends.
        const QStringList recorders =
            server.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")})
                .split(u'\n', Qt::SkipEmptyParts);
        return std::all_of(recorders.begin(), recorders.end(),
                           [](const QString& line) { return line.split(u'\t').value(2) == u"-"; });
    }));
}

TEST(PermissionsAudio, WithoutASoundServerTheCheckDeniesAndStoresNothing) {
    QTemporaryDir dir;
    // The directory is new and empty, so no socket can exist at this path and connecting fails.
    RealPermissions real(QStringLiteral("unix:") + dir.filePath(QStringLiteral("absent")));
    EXPECT_EQ(real.permissions.microphone(), PermissionState::notDetermined);
    ASSERT_TRUE(real.check());
    EXPECT_EQ(real.permissions.systemAudio(), PermissionState::denied);
    // Nothing was measured, so nothing is stored, unlike the muted case above, which stores false.
    EXPECT_FALSE(real.stored().isValid());
}

} // namespace
