#pragma once

#include <QString>
#include <QStringList>

namespace velmo::core {

// A calling application or browser that the meeting rules recognise by its process identifiers.
struct MeetingApp {
    QString name;
    // Lower case: the macOS bundle identifiers, then the names the sound server reports on Linux
    // (the process binary or the Flatpak application id).
    QStringList bundleIDs;
    // Meetings run in a page; the rules treat browsers like apps.
    bool isBrowser = false;

    bool operator==(const MeetingApp&) const = default;
};

} // namespace velmo::core
