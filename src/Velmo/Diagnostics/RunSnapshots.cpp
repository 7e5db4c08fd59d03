/*
 * Hands the scene renderer to the snapshot runner along with a text stream on standard output, and
 * returns the runner's result as the exit status.
 */
#include "Diagnostics/RunSnapshots.h"

#include "Diagnostics/SnapshotScenes.h"
#include "Diagnostics/Snapshots.h"

#include <cstdio>

namespace velmo::app {

int runSnapshots(const QString& folder) {
    QTextStream out(stdout);
    return Snapshots::run(folder, &SnapshotScenes::renderAll, out);
}

} // namespace velmo::app
