/*
 * Takes a screenshot as a chain of steps over one shared Run. capture() picks the screen and hides
 * the windows, poll() waits for them on the main loop, grab() sends the request, and recognize()
 * receives and scales the pixels on a worker. That worker then reads the text while a second one
 * encodes the JPEG, and whichever ends last hands the result to finish(). Success and failure
 * alike are posted to the main thread, where taking `done` out of the run makes sure that the
 * caller hears at most once.
 */
#include "Platform/ScreenCaptureService.h"

#include "Live/ScreenCaptureError.h"
#include "Platform/TextRecognizerModule.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11ScreenGrab.h"
#include "Runtime/Scheduler.h"
#include "Services/DisplayNumbers.h"
#include "Services/RecognizedTextLayout.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QScreen>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace velmo::app {

using core::CapturedScreen;
using core::ScreenCaptureError;
using core::Unexpected;

// One capture, shared by the main thread's steps, the handle and the workers.
struct ScreenCaptureService::Run {
    // Main thread: the caller's report, cleared once it ran or the handle was cancelled.
    std::function<void(Result)> done;
    OwnWindows::Hold hold;
    core::Timer wait;
    // Counts waits of pollSeconds; poll() derives the time waited from it, so 3 polls stand for
    // 0.03 s.
    int polls = 0;
    QRect area;

    // Workers: set before the second worker starts, then read only.
    std::atomic<bool> cancelled = false;
    QImage image;
    std::mutex mutex;
    // Stays empty when encoding failed or was skipped; read only after both parts are done.
    std::optional<QByteArray> jpeg;
    QString text;
    // One part is the encoding, the other the recognition.
    int partsLeft = 2;
};

class ScreenCaptureService::RunControl final : public core::Timer::Control {
public:
    explicit RunControl(std::shared_ptr<Run> run) : run_(std::move(run)) {}

    // Main thread only, as it touches `done`, the hold and the timer. A worker already under way
    // is not interrupted here: it sees the flag, and any report it still posts finds `done` empty.
    // Cancelling twice does no harm.
    void cancel() override {
        run_->done = nullptr;
        run_->cancelled = true;
        run_->hold.release();
        run_->wait.cancel();
    }
    bool isPending() const override { return bool(run_->done); }

private:
    std::shared_ptr<Run> run_;
};

namespace {

// Null only when there are no screens. Without a wanted number the primary screen's is used.
QScreen* chosenScreen(const ScreenCaptureService::DisplayProvider& displayID) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) {
        return nullptr;
    }
    std::optional<quint32> wanted = displayID ? displayID() : std::nullopt;
    if (!wanted && QGuiApplication::primaryScreen() != nullptr) {
        wanted = DisplayNumbers::of(*QGuiApplication::primaryScreen());
    }
    // A screen that is gone falls back to the first one, not to the primary one.
    const auto found = std::find_if(screens.begin(), screens.end(), [&](const QScreen* screen) {
        return wanted && DisplayNumbers::of(*screen) == *wanted;
    });
    return found != screens.end() ? *found : screens.first();
}

// The screen's area of the root window in device pixels.
QRect deviceArea(const QScreen& screen) {
    const QRect geometry = screen.geometry();
    const qreal ratio = screen.devicePixelRatio();
    return QRect(qRound(geometry.x() * ratio), qRound(geometry.y() * ratio), qRound(geometry.width() * ratio),
                 qRound(geometry.height() * ratio));
}

} // namespace

ScreenCaptureService::ScreenCaptureService(core::Scheduler& mainThread, DisplayProvider displayID,
                                           std::shared_ptr<OwnWindows> ownWindows)
    : mainThread_(mainThread), displayID_(std::move(displayID)), ownWindows_(std::move(ownWindows)) {
    // Two workers encode and recognise in parallel. They are kept for the service's life, so each
    // keeps its loaded recogniser between screenshots.
    workers_.setMaxThreadCount(2);
    workers_.setExpiryTimeout(-1);
}

// Cancelling first lets the workers stop early and drops reports already posted; the wait then
// keeps the pool and `this` alive until the last worker has returned.
ScreenCaptureService::~ScreenCaptureService() {
    for (const auto& weak : runs_) {
        if (const auto run = weak.lock()) {
            RunControl(run).cancel();
        }
    }
    workers_.waitForDone();
}

core::Timer ScreenCaptureService::capture(std::function<void(Result)> done) {
    // Runs are held weakly here, so finished ones leave empty entries that are swept out at the
    // next capture.
    std::erase_if(runs_, [](const std::weak_ptr<Run>& run) { return run.expired(); });
    auto run = std::make_shared<Run>();
    run->done = std::move(done);
    runs_.push_back(run);
    core::Timer handle(std::make_shared<RunControl>(run));

    if (X11Connection::get() == nullptr) {
        finish(run, Unexpected{ScreenCaptureError::permissionDenied()});
        return handle;
    }
    const QScreen* screen = chosenScreen(displayID_);
    if (screen == nullptr) {
        finish(run, Unexpected{ScreenCaptureError::noDisplay()});
        return handle;
    }
    run->area = deviceArea(*screen);
    // Hiding comes before the first poll, which would otherwise find nothing hidden and grab at
    // once.
    if (ownWindows_) {
        run->hold = ownWindows_->hide();
    }
    poll(run);
    return handle;
}

void ScreenCaptureService::poll(const std::shared_ptr<Run>& run) {
    const double waited = run->polls * pollSeconds;
    if (!ownWindows_ || !ownWindows_->hidesAny()) {
        grab(run);
    } else if (ownWindows_->areOffScreen()) {
        // The frame for the compositor is cut short when little time is left. Windows gone after 3
        // polls get the full 0.05 s; after 23 polls, 0.23 s of the 0.25 s are used and 0.02 s
        // remain.
        run->wait = mainThread_.singleShot(std::min(frameSeconds, longestHiddenWait - waited),
                                           [this, weak = std::weak_ptr(run)] {
                                               if (const auto run = weak.lock()) {
                                                   grab(run);
                                               }
                                           });
    } else if (waited >= longestHiddenWait) {
        // Time is up: the grab goes ahead even if a window still shows, rather than keep the
        // caller waiting.
        grab(run);
    } else {
        ++run->polls;
        // The run owns this timer, so a strong pointer in the callback would make the run keep
        // itself alive.
        run->wait = mainThread_.singleShot(pollSeconds, [this, weak = std::weak_ptr(run)] {
            if (const auto run = weak.lock()) {
                poll(run);
            }
        });
    }
}

void ScreenCaptureService::grab(const std::shared_ptr<Run>& run) {
    auto grab = std::make_shared<X11ScreenGrab>(X11ScreenGrab::request(run->area));
    // Shown again before the pixels arrive: the server answers the grab before it maps them.
    run->hold.release();
    workers_.start([this, run, grab] { recognize(run, *grab); });
}

void ScreenCaptureService::recognize(const std::shared_ptr<Run>& run, X11ScreenGrab& grab) {
    QImage image = grab.take();
    // The flag is checked once the pixels are in, before the costly scaling, encoding and
    // recognition.
    if (run->cancelled) {
        return;
    }
    if (image.isNull()) {
        finish(run, Unexpected{ScreenCaptureError::captureFailed()});
        return;
    }
    const QSize size = fittedSize(image.size(), maximumCaptureEdge);
    if (size != image.size()) {
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Must be set before the second worker starts, because that worker reads it without the lock.
    run->image = image;

    // Called once by each part after it has stored its outcome. The count goes from 2 to 1 and
    // then to 0 under the lock, so exactly one call reports and it sees both outcomes.
    const auto partDone = [this, run] {
        const std::lock_guard lock(run->mutex);
        if (--run->partsLeft > 0) {
            return;
        }
        if (!run->jpeg) {
            finish(run, Unexpected{ScreenCaptureError::encodingFailed()});
        } else {
            finish(run, CapturedScreen(run->image, *run->jpeg, run->text));
        }
    };
    // A cancelled run skips the encoding but still counts its part; the failure this leads to has
    // no one left to hear it.
    workers_.start([run, partDone] {
        std::optional<QByteArray> jpeg =
            run->cancelled ? std::nullopt : jpegData(run->image, jpegMaximumEdge, jpegQuality);
        {
            const std::lock_guard lock(run->mutex);
            run->jpeg = std::move(jpeg);
        }
        partDone();
    });
    QString text = RecognizedTextLayout::text(TextRecognizerModule::lines(image, &run->cancelled));
    {
        const std::lock_guard lock(run->mutex);
        run->text = std::move(text);
    }
    partDone();
}

void ScreenCaptureService::finish(const std::shared_ptr<Run>& run, Result result) {
    // Never inside capture(): the report always waits for the main loop.
    mainThread_.post([run, result = std::move(result)]() mutable {
        // Emptied before the call, so the handle is no longer pending while the caller's function
        // runs.
        if (auto done = std::exchange(run->done, nullptr)) {
            done(std::move(result));
        }
    });
}

QString ScreenCaptureService::recognizeText(const QImage& image) {
    return RecognizedTextLayout::text(TextRecognizerModule::lines(image));
}

QSize ScreenCaptureService::fittedSize(QSize size, int maxEdge) {
    const int longest = std::max(size.width(), size.height());
    if (maxEdge >= longest) {
        return size;
    }
    // With a limit of 3840, 5120 x 2880 is scaled by 0.75 to 3840 x 2160. With a limit of 2500,
    // 5000 x 1 would truncate to a height of 0, so it is kept at 1.
    const double scale = double(std::max(maxEdge, 0)) / longest;
    return QSize(std::max(1, int(scale * size.width())), std::max(1, int(scale * size.height())));
}

std::optional<QByteArray> ScreenCaptureService::jpegData(const QImage& image, int maxEdge, double quality) {
    if (image.isNull()) {
        return std::nullopt;
    }
    const QSize size = fittedSize(image.size(), maxEdge);
    QImage source =
        size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // JPEG has no alpha channel.
    source = source.convertToFormat(QImage::Format_RGB32);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Qt takes quality as 0 to 100: 0.8 becomes 80, and values outside 0 to 1 are clamped first.
    writer.setQuality(int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));
    if (!writer.write(source)) {
        return std::nullopt;
    }
    return data;
}

} // namespace velmo::app
