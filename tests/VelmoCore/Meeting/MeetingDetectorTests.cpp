/*
 * Checks how successive lists of recording processes turn into meeting events. Each poll passes
 * through the reducer, which returns an optional event and updates the state in place, and the
 * next poll starts from that state. The state holds whether a meeting runs, the app it is
 * attributed to and the apps recording now.
 */
#include "Meeting/MeetingDetector.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace velmo::core;
using namespace Qt::StringLiterals;

namespace {

using Processes = QList<AudioInputProcess>;

const AudioInputProcess zoom{10, u"us.zoom.xos"_s};
const AudioInputProcess slack{11, u"com.tinyspeck.slackmacgap"_s};
// This and the next entry differ in process and letter case but belong to the same app.
const AudioInputProcess webContent1{12, u"com.apple.WebKit.WebContent"_s};
const AudioInputProcess webContent2{13, u"com.apple.webkit.webcontent"_s};
const AudioInputProcess dictation{14, u"com.example.dictation"_s};
const AudioInputProcess nameless{15, u"pid:15"_s};
const AudioInputProcess linuxZoom{16, u"zoom"_s};

struct Poll {
    Processes processes;
    std::optional<MeetingDetectionEvent> event;
    MeetingDetectionState after;
};

// Polls depend on each other: one wrong state can make the later ones fail too. A starting state
// lets a test begin in the middle of a meeting.
void run(const std::vector<Poll>& polls, MeetingDetectionState state = {}) {
    for (std::size_t i = 0; i < polls.size(); ++i) {
        EXPECT_EQ(MeetingDetector::reduce(state, polls[i].processes), polls[i].event) << "poll " << i;
        EXPECT_EQ(state, polls[i].after) << "poll " << i;
    }
}

TEST(MeetingDetector, NothingRecordingFromTheStartGivesNoEvent) {
    run({{{}, std::nullopt, {}}, {{dictation, nameless}, std::nullopt, {}}});
}

TEST(MeetingDetector, StartsWhileTheStarterRecordsAndEndsWhenNothingDoes) {
    // The app list follows the order of the processes, yet Zoom stays the starter when Slack is
    // listed first. A process of no known app does not keep the meeting alive, so the last poll
    // ends it.
    run({
        {{dictation, zoom}, MeetingDetectionEvent::started(u"Zoom"_s), {true, u"Zoom"_s, {u"Zoom"_s}}},
        {{zoom}, std::nullopt, {true, u"Zoom"_s, {u"Zoom"_s}}},
        {{slack, zoom}, std::nullopt, {true, u"Zoom"_s, {u"Slack"_s, u"Zoom"_s}}},
        {{nameless}, MeetingDetectionEvent::ended(u"Zoom"_s), {false, std::nullopt, {}}},
    });
}

TEST(MeetingDetector, MeetingMovesToTheAppThatStillRecords) {
    // The move from Zoom to Slack gives no event, but the end is then reported under Slack's name.
    run({
        {{zoom, slack},
         MeetingDetectionEvent::started(u"Zoom"_s),
         {true, u"Zoom"_s, {u"Zoom"_s, u"Slack"_s}}},
        {{slack}, std::nullopt, {true, u"Slack"_s, {u"Slack"_s}}},
        {{}, MeetingDetectionEvent::ended(u"Slack"_s), {false, std::nullopt, {}}},
    });
}

TEST(MeetingDetector, ProcessesOfOneAppCountOnce) {
    run({{{webContent1, webContent2, zoom, webContent1},
          MeetingDetectionEvent::started(u"Safari"_s),
          {true, u"Safari"_s, {u"Safari"_s, u"Zoom"_s}}}});
}

TEST(MeetingDetector, MeetingWithoutStarterEndsAsMeeting) {
    // With no app on record, the end falls back to the name "Meeting".
    run({{{}, MeetingDetectionEvent::ended(u"Meeting"_s), {false, std::nullopt, {}}}},
        {true, std::nullopt, {}});
}

TEST(MeetingDetector, MeetingWithoutStarterTakesTheFirstRecordingApp) {
    run({{{slack}, std::nullopt, {true, u"Slack"_s, {u"Slack"_s}}}}, {true, std::nullopt, {}});
}

TEST(MeetingDetector, LinuxIdentifierStartsAMeeting) {
    // The process changes between the polls, but both belong to Zoom, so the meeting simply goes
    // on.
    run({
        {{nameless, linuxZoom}, MeetingDetectionEvent::started(u"Zoom"_s), {true, u"Zoom"_s, {u"Zoom"_s}}},
        {{zoom}, std::nullopt, {true, u"Zoom"_s, {u"Zoom"_s}}},
    });
}

} // namespace
