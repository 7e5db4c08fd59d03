#pragma once

#include "Screens/Connect/PreviewAudio.h"

#include <Audio/AudioBuffer.h>
#include <atomic>
#include <thread>

namespace velmo::test {

// Microphones as a test scripts them. A started capture hands out nothing until the test calls
// deliver() (on the test's thread), or, with `worker` set, from a thread of its own that sends a
// buffer at `workerLevel` as fast as it can until the capture is stopped.
class FakeMicrophones final : public app::PreviewAudio {
public:
    std::vector<core::AudioInputDevice> devices;
    std::optional<core::AudioCaptureError> failure;
    bool worker = false;
    float workerLevel = 0.5f;

    // The device of every capture made, in order.
    std::vector<std::optional<QString>> opened;
    int running = 0;

    std::vector<core::AudioInputDevice> inputDevices() override { return devices; }
    std::unique_ptr<core::AudioCapturing> makeMicrophone(const std::optional<QString>& deviceUID) override {
        opened.push_back(deviceUID);
        return std::make_unique<Capture>(*this);
    }

    // One buffer whose level is exactly `level`, to the running capture.
    void deliver(float level) {
        if (handler_)
            handler_(frameAt(level));
    }

    static core::AudioBuffer frameAt(float level) {
        auto buffer = core::AudioBuffer::create({48000, 1, core::SampleType::float32, true}, 1);
        buffer->setFrameLength(1);
        buffer->floatChannel(0)[0] = level;
        return *buffer;
    }

private:
    class Capture final : public core::AudioCapturing {
    public:
        explicit Capture(FakeMicrophones& owner) : owner_(owner) {}
        ~Capture() override { stop(); }

        core::Expected<void, core::AudioCaptureError> start(Handler handler, InterruptionHandler) override {
            if (owner_.failure)
                return core::Unexpected{*owner_.failure};
            started_ = true;
            ++owner_.running;
            if (!owner_.worker) {
                owner_.handler_ = std::move(handler);
                return {};
            }
            thread_ = std::thread([this, handler = std::move(handler), level = owner_.workerLevel] {
                const auto buffer = frameAt(level);
                while (!stopping_)
                    handler(buffer);
            });
            return {};
        }
        // As the real captures promise: once this returns, no handler call runs or follows.
        void stop() override {
            if (!started_)
                return;
            started_ = false;
            stopping_ = true;
            if (thread_.joinable())
                thread_.join();
            owner_.handler_ = {};
            --owner_.running;
        }

    private:
        FakeMicrophones& owner_;
        bool started_ = false;
        std::atomic<bool> stopping_ = false;
        std::thread thread_;
    };

    core::AudioCapturing::Handler handler_;
};

} // namespace velmo::test
