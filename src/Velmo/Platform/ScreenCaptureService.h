#pragma once

#include "Live/ScreenCapturing.h"
#include "Platform/OwnWindows.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmo::core {
class Scheduler;
}

namespace velmo::app {

class X11ScreenGrab;

// Screenshots of the screen the overlay is on, for the live session, with the application's own
// windows left out, a JPEG copy for engines that take images and the text on them in reading order.
//
// Threading: capture() runs on the main thread. It hides our windows, waits on the main loop until
// the X server has taken them down and the compositor has had a frame to redraw, sends the grab
// request and shows the windows again at once (the server takes the picture first). A worker
// thread receives the pixels, then the JPEG encoding and the text recognition run in parallel on
// two workers; the result is reported on the main thread. The main thread never waits on the
// server's pixels, the encoder or the recogniser. Cancelling a capture also stops its recognition.
// `mainThread` must outlive the service; destroying the service drops every report and waits for
// its workers.
class ScreenCaptureService final : public core::ScreenCapturing {
public:
    // The display number (DisplayNumbers) of the screen to capture, or none for the primary one.
    // May be called from any thread.
    using DisplayProvider = std::function<std::optional<quint32>()>;

    static constexpr int maximumCaptureEdge = 3840;
    static constexpr int jpegMaximumEdge = 1600;
    static constexpr double jpegQuality = 0.8;
    // Once the server no longer shows our windows, the compositor gets about one frame to redraw
    // the screen without them; in all, the grab waits at most `longestHiddenWait` after hiding.
    static constexpr double frameSeconds = 0.05;
    static constexpr double longestHiddenWait = 0.25;
    static constexpr double pollSeconds = 0.01;

    // `ownWindows` may be null: nothing is hidden then.
    ScreenCaptureService(core::Scheduler& mainThread, DisplayProvider displayID,
                         std::shared_ptr<OwnWindows> ownWindows);
    ~ScreenCaptureService() override;
    ScreenCaptureService(const ScreenCaptureService&) = delete;
    ScreenCaptureService& operator=(const ScreenCaptureService&) = delete;

    core::Timer capture(std::function<void(Result)> done) override;

    // The text on `image` in reading order; empty when there is none or recognition fails. Runs on
    // the calling thread (for seconds on a large image): call it from a worker.
    static QString recognizeText(const QImage& image);
    // `image` scaled down to at most `maxEdge` pixels on its longest side and encoded as JPEG at
    // `quality` (0 ... 1); nothing when encoding fails. Any thread.
    static std::optional<QByteArray> jpegData(const QImage& image, int maxEdge, double quality);
    // `size` scaled down to at most `maxEdge` on its longest side, each side truncated and at
    // least 1; unchanged when it fits.
    static QSize fittedSize(QSize size, int maxEdge);

private:
    struct Run;
    class RunControl;

    void poll(const std::shared_ptr<Run>& run);
    void grab(const std::shared_ptr<Run>& run);
    void finish(const std::shared_ptr<Run>& run, Result result);
    void recognize(const std::shared_ptr<Run>& run, X11ScreenGrab& grab);

    core::Scheduler& mainThread_;
    DisplayProvider displayID_;
    std::shared_ptr<OwnWindows> ownWindows_;
    std::vector<std::weak_ptr<Run>> runs_;
    QThreadPool workers_;
};

} // namespace velmo::app
