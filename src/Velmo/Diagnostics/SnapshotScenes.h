#pragma once

#include "Diagnostics/SnapshotError.h"

#include <QDir>
#include <QStringList>
#include <Runtime/Expected.h>

namespace velmo::app {

// The snapshot mode's body: builds an application state that lives only in memory, fills it
// with the demo data, drives a scripted live and a scripted practice session and renders the 24
// scenes of the overlay and the screens into `folder`. Nothing of the user's data is read or
// written and no audio is captured. Main thread.
class SnapshotScenes {
public:
    SnapshotScenes() = delete;

    // The file names written, in order; the first failure ends the run.
    static core::Expected<QStringList, SnapshotError> renderAll(const QDir& folder);
};

} // namespace velmo::app
