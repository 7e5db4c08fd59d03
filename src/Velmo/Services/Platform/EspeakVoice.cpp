#include "Services/Platform/EspeakVoice.h"

#include "Runtime/Scheduler.h"

#include <QByteArray>
#include <atomic>
#include <espeak-ng/speak_lib.h>

namespace velmo::app {

struct EspeakVoice::Job {
    QString text;
    std::atomic<bool> cancelled = false;
    // Main thread only.
    std::function<void(Result)> done;
};

class EspeakVoice::JobHandle final : public core::RequestHandle::Operation {
public:
    explicit JobHandle(std::shared_ptr<Job> job) : job_(std::move(job)) {}
    ~JobHandle() override {
        job_->cancelled = true;
        job_->done = nullptr;
    }

private:
    std::shared_ptr<Job> job_;
};

namespace {

// The library's state is global: one rendering at a time in the process, and one initialisation.
std::mutex& libraryMutex() {
    static std::mutex mutex;
    return mutex;
}

struct Rendering {
    const std::atomic<bool>* cancelled = nullptr;
    QByteArray pcm;
};

int onSamples(short* samples, int count, espeak_EVENT* events) {
    auto* rendering = static_cast<Rendering*>(events->user_data);
    if (samples != nullptr && count > 0) {
        rendering->pcm.append(reinterpret_cast<const char*>(samples), qsizetype(count) * 2);
    }
    // Non-zero ends the rendering.
    return rendering->cancelled->load() ? 1 : 0;
}

SystemVoice::Result rendered(const QString& text, const std::atomic<bool>& cancelled) {
    const std::lock_guard lock(libraryMutex());
    static const int sampleRate =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (sampleRate <= 0) {
        return std::nullopt;
    }
    espeak_SetSynthCallback(&onSamples);
    Rendering rendering{&cancelled, {}};
    const QByteArray utf8 = text.toUtf8();
    const espeak_ERROR error = espeak_Synth(utf8.constData(), std::size_t(utf8.size()) + 1, 0, POS_CHARACTER,
                                            0, espeakCHARS_UTF8, nullptr, &rendering);
    if (error != EE_OK || cancelled) {
        return std::nullopt;
    }
    return core::SynthesizedSpeech{std::move(rendering.pcm), sampleRate};
}

} // namespace

EspeakVoice::EspeakVoice(core::Scheduler& mainThread) : mainThread_(mainThread), thread_([this] { run(); }) {}

EspeakVoice::~EspeakVoice() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        if (rendering_) {
            rendering_->cancelled = true;
        }
    }
    changed_.notify_all();
    thread_.join();
}

core::RequestHandle EspeakVoice::render(const QString& text, std::function<void(Result)> done) {
    auto job = std::make_shared<Job>();
    job->text = text;
    job->done = std::move(done);
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(job);
    }
    changed_.notify_all();
    return core::RequestHandle(std::make_unique<JobHandle>(job));
}

void EspeakVoice::run() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
            rendering_ = job;
        }
        Result speech = job->cancelled ? std::nullopt : rendered(job->text, job->cancelled);
        {
            const std::lock_guard lock(mutex_);
            rendering_.reset();
        }
        if (job->cancelled) {
            continue;
        }
        mainThread_.post([job, speech = std::move(speech)] {
            if (auto done = std::exchange(job->done, nullptr)) {
                done(speech);
            }
        });
    }
}

} // namespace velmo::app
