/*
 * Turns a blocking model that reports its whole reply so far into a stream of text pieces. A
 * request opens a stream on the main thread's scheduler and hands its feed to a worker, where
 * streamReply checks the model, decodes the image, runs the reply and closes the feed. Workers
 * share the model and one stopping flag with the engine: cancelling a stream ends that reply,
 * while the flag, set by the destructor, ends them all.
 */
#include "AI/OnDeviceEngine.h"

#include "AI/AnswerStreamFeed.h"
#include "Runtime/Scheduler.h"
#include "Text/TextRules.h"

#include <limits>

namespace velmo::core {

namespace {

constexpr int fallbackContextTokens = 4096;

const QString declinedReason = QStringLiteral("The on-device model declined to answer this request.");

EngineAvailability availabilityOf(OnDeviceModel::Availability availability) {
    using Availability = OnDeviceModel::Availability;
    switch (availability) {
    case Availability::available:
        return EngineAvailability::ready();
    case Availability::notInstalled:
        return EngineAvailability::unavailable(
            QStringLiteral("No on-device model is installed on this computer."));
    case Availability::turnedOff:
        return EngineAvailability::unavailable(
            QStringLiteral("The on-device model is turned off. Enable it in the system's settings."));
    case Availability::notReady:
        return EngineAvailability::unavailable(
            QStringLiteral("The on-device model is still downloading. Try again shortly."));
    case Availability::otherReason:
        // There is no default case, so a compiler can warn when a new value is not handled here.
        break;
    }
    return EngineAvailability::unavailable(QStringLiteral("The on-device model is not available."));
}

AnswerEngineError translated(const OnDeviceModel::Error& error) {
    using Kind = OnDeviceModel::Error::Kind;
    switch (error.kind) {
    case Kind::contextWindowExceeded:
        return AnswerEngineError::contextTooLarge();
    case Kind::assetsUnavailable:
        return AnswerEngineError::unavailable(QStringLiteral("The on-device model is not ready yet."));
    case Kind::guardrailViolation:
    case Kind::refusal:
        return AnswerEngineError::refused(declinedReason);
    case Kind::unsupportedLanguageOrLocale:
        return AnswerEngineError::refused(
            QStringLiteral("The on-device model does not support this language."));
    case Kind::rateLimited:
        return AnswerEngineError::unavailable(
            QStringLiteral("The on-device model is busy. Try again in a moment."));
    // streamReply ends a cancelled reply before translating errors, so what arrives here is
    // normally `other`, passed on in the model's own words.
    case Kind::cancelled:
    case Kind::other:
        break;
    }
    return AnswerEngineError::unavailable(error.description);
}

// What a new snapshot adds to the previous one: the new end when it extends it, or the whole
// snapshot when the model rewrote earlier text.
QString pieceBetween(const QString& previous, const QString& current) {
    // From "Hel" to "Hello" the piece is the last 5 - 3 = 2 graphemes, "lo"; from "Hello" to "Help
    // me" it is all of "Help me". Graphemes are counted because canonically equal texts can differ
    // in length: "é" may be one code unit or two. An unchanged snapshot gives an empty piece.
    if (!text::hasCanonicalPrefix(current, previous)) {
        return current;
    }
    return text::graphemeSuffix(current, text::graphemeCount(current) - text::graphemeCount(previous));
}

void streamReply(OnDeviceModel& model, const AnswerRequest& request, AnswerStreamFeed& feed,
                 const std::atomic<bool>& engineStopping) {
    // Looked at on each snapshot and once after the model returns, so a stop takes effect at the
    // next snapshot.
    const auto stopped = [&] { return feed.isCancelled() || engineStopping.load(); };
    // Asked again on the worker, since the model's state may have changed after the consumer's own
    // check.
    const EngineAvailability availability = availabilityOf(model.availability());
    if (!availability.isReady()) {
        feed.fail(AnswerEngineError::unavailable(availability.reason()));
        return;
    }
    std::optional<QImage> image;
    if (model.acceptsImages() && request.imageJPEG) {
        // Bytes that do not decode are dropped: the prompt text alone is answered.
        QImage decoded = QImage::fromData(*request.imageJPEG);
        if (!decoded.isNull()) {
            image = std::move(decoded);
        }
    }
    QString previous;
    const auto result =
        model.respond(request.instructions, request.prompt, image,
                      {request.temperature, request.maxResponseTokens}, [&](const QString& current) {
                          if (stopped()) {
                              return false;
                          }
                          const QString piece = pieceBetween(previous, current);
                          if (!piece.isEmpty()) {
                              feed.send(piece);
                          }
                          // Snapshots are cumulative, so the whole text is kept for the next
                          // comparison, not just the piece sent.
                          previous = current;
                          return true;
                      });
    // Tested before the result: a model told to stop may return either success or an error, and
    // both must end as cancelled.
    if (stopped() || (!result && result.error().kind == OnDeviceModel::Error::Kind::cancelled)) {
        feed.finishCancelled();
    } else if (!result) {
        feed.fail(translated(result.error()));
    } else if (previous.isEmpty()) {
        // The model reported success, but its last snapshot was empty or it never sent one.
        feed.fail(AnswerEngineError::emptyResponse());
    } else {
        feed.finish();
    }
}

} // namespace

OnDeviceEngine::OnDeviceEngine(std::shared_ptr<OnDeviceModel> model, Scheduler& mainThread)
    : model_(std::move(model)), mainThread_(mainThread),
      stopping_(std::make_shared<std::atomic<bool>>(false)) {
    // Each reply has a thread of its own, however many run at once.
    workers_.setMaxThreadCount(std::numeric_limits<int>::max());
}

OnDeviceEngine::~OnDeviceEngine() {
    // The flag must be set before waiting; otherwise the wait would last until each running reply
    // was complete.
    stopping_->store(true);
    workers_.waitForDone();
}

QString OnDeviceEngine::name() const {
    return QStringLiteral("On-device model");
}

int OnDeviceEngine::contextTokenLimit() const {
    return model_->contextSize().value_or(fallbackContextTokens);
}

bool OnDeviceEngine::acceptsImages() const {
    return model_->acceptsImages();
}

Timer OnDeviceEngine::availability(std::function<void(EngineAvailability)> done) {
    // The task holds the model itself rather than the engine, so it does not depend on `this`.
    return mainThread_.singleShot(
        0, [model = model_, done = std::move(done)] { done(availabilityOf(model->availability())); });
}

AnswerStream OnDeviceEngine::streamAnswer(const AnswerRequest& request, AnswerStream::Handlers handlers) {
    auto [stream, feed] = AnswerStream::open(mainThread_, std::move(handlers));
    // A shared pointer keeps the task below copyable, as a std::function requires. The task also
    // holds its own copy of the request, because the caller's reference may end before the worker
    // starts.
    auto sharedFeed = std::make_shared<AnswerStreamFeed>(std::move(feed));
    workers_.start([model = model_, request, sharedFeed, stopping = stopping_] {
        streamReply(*model, request, *sharedFeed, *stopping);
    });
    return std::move(stream);
}

} // namespace velmo::core
