#pragma once

#include "Meeting/MeetingApp.h"

#include <QList>
#include <QStringView>
#include <optional>

namespace velmo::core {

// The known calling apps and browsers, in matching order.
class MeetingAppCatalog {
public:
    MeetingAppCatalog() = delete;

    static const QList<MeetingApp>& apps();
    // The first app with an identifier equal to the trimmed, lower-cased one, or a prefix of it
    // followed by a full stop (a helper process such as "com.google.chrome.helper").
    static std::optional<MeetingApp> match(QStringView bundleID);
};

} // namespace velmo::core
