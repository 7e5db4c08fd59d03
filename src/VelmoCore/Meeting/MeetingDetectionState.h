#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace velmo::core {

// What the meeting rules remember between two polls.
struct MeetingDetectionState {
    bool isInMeeting = false;
    // The app the current meeting is attributed to.
    std::optional<QString> starterApp;
    // Names of the catalog apps that recorded at the last poll, without repeats, first seen first.
    QStringList activeApps;

    bool operator==(const MeetingDetectionState&) const = default;
};

} // namespace velmo::core
