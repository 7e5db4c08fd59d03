#pragma once

#include <QString>

namespace velmo::app {

// The "--snapshots DIR" mode: renders the demo scenes into the folder and reports on standard
// output. Needs the application object (on the offscreen platform); the exit status.
int runSnapshots(const QString& folder);

} // namespace velmo::app
