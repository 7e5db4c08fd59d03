/*
 * Turns widgets into PNG files and reports the outcome of a whole run as text and an exit status.
 * run() prepares the folder and leaves the scenes to the renderer it is given; render() handles
 * one view by placing it in a hidden frame, letting the main loop settle it, grabbing it and
 * saving it.
 */
#include "Diagnostics/Snapshots.h"

#include "Components/SchemePalette.h"
#include "Diagnostics/MainLoopWait.h"

#include <QCoreApplication>
#include <QImageWriter>
#include <QSaveFile>

namespace velmo::app {

int Snapshots::run(const QString& folderArgument, const SceneRenderer& renderAll, QTextStream& out) {
    const QDir folder(QDir::current().absoluteFilePath(folderArgument));
    if (!QDir().mkpath(folder.path())) {
        out << "Snapshot rendering failed: could not create the folder " << folder.path() << '\n';
        out.flush();
        return 1;
    }
    const auto names = renderAll(folder);
    if (!names) {
        out << "Snapshot rendering failed: " << names.error().description() << '\n';
        out.flush();
        return 1;
    }
    out << "Rendered " << names->size() << " snapshots to " << folder.path() << '\n';
    for (const QString& name : *names) {
        out << "  " << name << '\n';
    }
    out.flush();
    return 0;
}

core::Expected<void, SnapshotError> Snapshots::render(std::unique_ptr<QWidget> content, QSize size,
                                                      ColorScheme scheme, const QString& name,
                                                      const QDir& folder) {
    QWidget frame;
    frame.setAttribute(Qt::WA_DontShowOnScreen);
    frame.setFixedSize(size);
    SchemePalette::apply(&frame, scheme);
    // A view takes the whole size unless its limits forbid it; then it is centred.
    QWidget* view = content.release();
    // The frame now owns the view and deletes it on leaving this function, hence the release()
    // from the unique pointer.
    view->setParent(&frame);
    // The minimum wins over the maximum. At 800 wide, a view limited to 600 starts at x = 100; one
    // that needs 900 starts at -50 and is cut equally on both sides.
    const QSize viewSize = size.boundedTo(view->maximumSize()).expandedTo(view->minimumSize());
    view->setGeometry(QRect(
        QPoint((size.width() - viewSize.width()) / 2, (size.height() - viewSize.height()) / 2), viewSize));
    // A view that was shown on its own (to be measured, say) is hidden by its new parent.
    view->show();
    frame.show();
    pause(settleSeconds);

    QImage image = frame.grab().toImage();
    if (image.isNull()) {
        return core::Unexpected{SnapshotError{QStringLiteral("could not draw ") + name}};
    }
    // A grab has the screen's pixel density: at ratio 2, a frame of 800 x 600 gives 1600 x 1200
    // pixels, which are scaled back to the size asked for.
    if (image.size() != size) {
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    image.setDevicePixelRatio(1);
    QSaveFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) {
        return core::Unexpected{SnapshotError{file.fileName() + QStringLiteral(": ") + file.errorString()}};
    }
    QImageWriter writer(&file, "png");
    // QSaveFile replaces an existing file only on commit(), so a failed write leaves the earlier
    // picture in place. If the writer reports no error of its own, the message comes from the
    // file.
    if (!writer.write(image) || !file.commit()) {
        return core::Unexpected{SnapshotError{
            file.fileName() + QStringLiteral(": ") +
            (writer.error() != QImageWriter::UnknownError ? writer.errorString() : file.errorString())}};
    }
    return {};
}

void Snapshots::pause(double seconds) {
    MainLoopWait::pause(seconds);
}

} // namespace velmo::app
