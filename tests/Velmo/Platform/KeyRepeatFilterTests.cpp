/*
 * Feeds timed key events to a KeyRepeatFilter and checks which presses it counts as new. Each
 * Sequence runs through one filter from start to end, so the verdict on a press depends on the
 * events before it. The table covers both ways X11 reports a held key: presses alone, or release
 * and press pairs with equal times.
 */
#include "Platform/X11/KeyRepeatFilter.h"

#include <gtest/gtest.h>

using velmo::app::KeyRepeatFilter;

namespace {

struct Event {
    bool isPress;
    quint8 keycode;
    quint32 time;
    // For presses: whether it counts as a new press.
    bool isNew = false;
};

struct Sequence {
    // Becomes the test's name suffix through the generator below, so it must be unique and hold
    // only characters GoogleTest accepts there.
    const char* name;
    std::vector<Event> events;
};

class KeyRepeatFilterTest : public testing::TestWithParam<Sequence> {};

TEST_P(KeyRepeatFilterTest, TellsFirstPressesFromRepeats) {
    KeyRepeatFilter filter;
    const auto& events = GetParam().events;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Event& event = events[i];
        if (event.isPress) {
            EXPECT_EQ(filter.press(event.keycode, event.time), event.isNew) << "event " << i;
        } else {
            // A release gives no verdict of its own, but must still reach the filter: the next
            // press of that key is judged against it.
            filter.release(event.keycode, event.time);
        }
    }
}

// Let the tables below name the kind of event instead of showing bare booleans.
constexpr bool press = true;
constexpr bool release = false;

// In the paired form, the release and press of key 43 at 760 share a time, so the press is a
// repeat; the release at 830 and press at 1200 differ, so that press is new. In the last sequence
// key 36 is still held at 760, and the release of 43 at that moment does not change this.
INSTANTIATE_TEST_SUITE_P(Sequences, KeyRepeatFilterTest,
                         testing::Values(Sequence{"TapsAreEachNew",
                                                  {{press, 43, 100, true},
                                                   {release, 43, 180},
                                                   {press, 43, 400, true},
                                                   {release, 43, 470}}},
                                         Sequence{"DetectableRepeatsArePressesWithoutReleases",
                                                  {{press, 43, 100, true},
                                                   {press, 43, 760, false},
                                                   {press, 43, 800, false},
                                                   {release, 43, 830},
                                                   {press, 43, 1200, true}}},
                                         Sequence{"PlainRepeatsAreReleasesAndPressesSharingATime",
                                                  {{press, 43, 100, true},
                                                   {release, 43, 760},
                                                   {press, 43, 760, false},
                                                   {release, 43, 800},
                                                   {press, 43, 800, false},
                                                   {release, 43, 830},
                                                   {press, 43, 1200, true}}},
                                         Sequence{"KeysAreJudgedApart",
                                                  {{press, 43, 100, true},
                                                   {press, 36, 120, true},
                                                   {release, 43, 760},
                                                   {press, 36, 760, false},
                                                   {press, 43, 900, true}}}),
                         [](const testing::TestParamInfo<Sequence>& info) { return info.param.name; });

// No release comes between the two presses, so without the reset the second would count as a
// repeat.
TEST(KeyRepeatFilter, ResetForgetsHeldKeys) {
    KeyRepeatFilter filter;
    EXPECT_TRUE(filter.press(43, 100));
    filter.reset();
    EXPECT_TRUE(filter.press(43, 900));
}

} // namespace
