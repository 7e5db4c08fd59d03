#pragma once

#include "Runtime/Expected.h"

#include <QImage>
#include <QString>
#include <functional>
#include <optional>

namespace velmo::core {

// A language model that runs on this computer, behind which any local runtime can sit. The
// OnDeviceEngine turns it into an AnswerEngine. Every operation may be called from any thread;
// `respond` blocks the worker thread that calls it.
class OnDeviceModel {
public:
    enum class Availability {
        available,
        // No model is installed on this computer.
        notInstalled,
        // A model is installed but turned off in the system's settings.
        turnedOff,
        // The model is still being downloaded or prepared.
        notReady,
        // Any other reason.
        otherReason,
    };

    struct Error {
        enum class Kind {
            contextWindowExceeded,
            // The model's files are missing or not loaded yet.
            assetsUnavailable,
            guardrailViolation,
            refusal,
            unsupportedLanguageOrLocale,
            rateLimited,
            // The model's work was stopped before the reply was complete.
            cancelled,
            other,
        };

        Kind kind = Kind::other;
        // The model's own sentence about the failure.
        QString description;

        bool operator==(const Error&) const = default;
    };

    struct Options {
        double temperature = 0;
        int maxResponseTokens = 0;
    };

    virtual ~OnDeviceModel() = default;

    virtual Availability availability() const = 0;
    // The model's context in tokens, when it reports one.
    virtual std::optional<int> contextSize() const = 0;
    virtual bool acceptsImages() const = 0;

    // Generates one reply in a fresh session, so nothing carries over between requests. While it
    // generates it calls `snapshot` with the whole reply so far (cumulative, not a delta); when that
    // returns false the model stops and returns at once. `image`, when given, follows the prompt.
    virtual Expected<void, Error> respond(const QString& instructions, const QString& prompt,
                                          const std::optional<QImage>& image, const Options& options,
                                          const std::function<bool(const QString& snapshot)>& snapshot) = 0;
};

} // namespace velmo::core
