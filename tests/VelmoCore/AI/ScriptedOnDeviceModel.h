#pragma once

#include "AI/OnDeviceModel.h"

#include <QStringList>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace velmo::test {

// An on-device model that replays a script: its snapshots in order, then its error if it has one.
// It can hold still after a given number of snapshots until the test releases it, and it records
// what it was asked. Safe to use from the engine's worker threads and the test's thread.
class ScriptedOnDeviceModel final : public core::OnDeviceModel {
public:
    struct Call {
        QString instructions;
        QString prompt;
        std::optional<QImage> image;
        Options options;
    };

    Availability availabilityValue = Availability::available;
    std::optional<int> contextSizeValue;
    bool acceptsImagesValue = false;
    QStringList snapshots;
    std::optional<Error> error;
    // After the script, the model keeps repeating its last snapshot until it is told to stop.
    bool endless = false;

    Availability availability() const override { return availabilityValue; }
    std::optional<int> contextSize() const override { return contextSizeValue; }
    bool acceptsImages() const override { return acceptsImagesValue; }
    core::Expected<void, Error>
    respond(const QString& instructions, const QString& prompt, const std::optional<QImage>& image,
            const Options& options, const std::function<bool(const QString& snapshot)>& snapshot) override;

    // After `count` snapshots the script waits until release() is called.
    void holdAfter(int count);
    void release();
    bool isHolding() const;

    std::vector<Call> calls() const;
    // Whether a reply ended because the engine asked the model to stop.
    bool wasStopped() const;
    bool hasReturned() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::optional<int> holdAfter_;
    bool holding_ = false;
    bool stopped_ = false;
    bool returned_ = false;
    std::vector<Call> calls_;
};

} // namespace velmo::test
