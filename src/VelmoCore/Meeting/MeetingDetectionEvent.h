#pragma once

#include <QString>

namespace velmo::core {

// A meeting began or ended, named after the app it is attributed to.
struct MeetingDetectionEvent {
    enum class Kind { started, ended };

    Kind kind{};
    QString appName;

    static MeetingDetectionEvent started(QString appName) { return {Kind::started, std::move(appName)}; }
    static MeetingDetectionEvent ended(QString appName) { return {Kind::ended, std::move(appName)}; }

    bool operator==(const MeetingDetectionEvent&) const = default;
};

} // namespace velmo::core
