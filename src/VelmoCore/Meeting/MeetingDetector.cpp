/*
 * Compares the catalog apps recording now with the state left by the previous poll and reports a
 * start or an end. The caller has to pass the same state to successive calls, since nothing else
 * is remembered.
 */
#include "Meeting/MeetingDetector.h"

#include "Meeting/MeetingAppCatalog.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

std::optional<MeetingDetectionEvent> MeetingDetector::reduce(MeetingDetectionState& state,
                                                             const QList<AudioInputProcess>& processes) {
    QStringList active;
    for (const auto& process : processes) {
        // Several processes can belong to one app, so its name is added once. The order of
        // `processes` is kept, and the first name is the one a new meeting gets.
        if (const auto app = MeetingAppCatalog::match(process.bundleID); app && !active.contains(app->name)) {
            active.append(app->name);
        }
    }
    state.activeApps = active;

    if (state.isInMeeting) {
        if (state.starterApp && active.contains(*state.starterApp)) {
            return std::nullopt;
        }
        if (active.isEmpty()) {
            // The fallback name serves a state that is in a meeting but has no starter.
            const QString name = state.starterApp.value_or(u"Meeting"_s);
            state.isInMeeting = false;
            state.starterApp.reset();
            return MeetingDetectionEvent::ended(name);
        }
        // Another catalog app still records: the meeting goes on under its name.
        state.starterApp = active.front();
        return std::nullopt;
    }
    if (active.isEmpty()) {
        return std::nullopt;
    }
    state.isInMeeting = true;
    state.starterApp = active.front();
    return MeetingDetectionEvent::started(active.front());
}

} // namespace velmo::core
