#pragma once

#include "Components/ColorScheme.h"
#include "Diagnostics/SnapshotError.h"

#include <QDir>
#include <QSize>
#include <QStringList>
#include <QTextStream>
#include <QWidget>
#include <Runtime/Expected.h>
#include <functional>
#include <memory>

namespace velmo::app {

// The "--snapshots DIR" mode's frame: draws views with demo data into PNG files without showing
// a window, and reports what it wrote. Main thread.
class Snapshots {
public:
    // Renders every scene into the folder it is given and answers their file names in order.
    using SceneRenderer = std::function<core::Expected<QStringList, SnapshotError>(const QDir& folder)>;

    // How long a view settles before it is drawn.
    static constexpr double settleSeconds = 0.45;

    Snapshots() = delete;

    // Creates the folder (and its parents; relative to the working directory), renders the scenes
    // and reports on `out`: "Rendered N snapshots to PATH" and one indented line per file, exit
    // status 0; or "Snapshot rendering failed: …", exit status 1. Files written before a failure stay.
    static int run(const QString& folderArgument, const SceneRenderer& renderAll, QTextStream& out);

    // Draws `content` off screen at exactly `size`, centred, in `scheme`, and writes it as the PNG
    // file `name` in `folder` (replacing a file of that name) at device pixel ratio 1.
    static core::Expected<void, SnapshotError> render(std::unique_ptr<QWidget> content, QSize size,
                                                      ColorScheme scheme, const QString& name,
                                                      const QDir& folder);

    // Lets the main loop run for `seconds`, so views and live sessions progress meanwhile.
    static void pause(double seconds);
};

} // namespace velmo::app
