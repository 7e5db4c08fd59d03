/*
 * Connects to a running sound server and checks that the microphone menu offers its inputs after
 * the default entry, leaving out the monitors of outputs.
 */
#include "Audio/Platform/PulseContext.h"
#include "Overlay/InputDeviceList.h"
#include "Overlay/MicrophoneMenu.h"
#include "OverlayPieceFixture.h"
#include "support/EventLoopWait.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using namespace velmo::app;

namespace {

class MicrophoneMenuAudioTest : public velmo::test::OverlayPieceFixture {
protected:
    velmo::core::PulseContext context;
};

// The test sound server's one input is "VirtualMic" (source "mic"); its outputs' monitors are
// sources too, but not inputs.
TEST_F(MicrophoneMenuAudioTest, ListsTheSoundServersInputsAndNoMonitors) {
    InputDeviceList devices(context);
    MicrophoneMenu& menu = place<MicrophoneMenu>(*live, settings, devices);
    // The devices arrive through the event loop, so the test waits for them before it rebuilds the
    // menu. If none come it stops here, since the loop over the devices would pass on an empty
    // list.
    ASSERT_TRUE(velmo::test::waitUntil([&] { return !devices.devices().isEmpty(); }));
    menu.rebuild();
    QStringList titles;
    for (const QAction* action : menu.menu()->actions()) {
        titles << action->text();
    }
    EXPECT_EQ(titles.first(), QStringLiteral("System default"));
    EXPECT_TRUE(titles.contains(QStringLiteral("VirtualMic")));
    for (const velmo::core::AudioInputDevice& device : devices.devices()) {
        EXPECT_FALSE(device.uid.endsWith(QStringLiteral(".monitor"))) << device.uid.toStdString();
    }
}

} // namespace
