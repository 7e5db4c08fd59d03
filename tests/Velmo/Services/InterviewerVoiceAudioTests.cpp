/*
 * Plays the interviewer's voice through a running sound server and judges the result by recording
 * the monitor of its sink. MonitorRecorder keeps one loud-or-quiet flag per frame, so a frame
 * count serves as a clock: a test notes frames() at an event, waits until enough further frames
 * have arrived, and counts the loud ones after the mark. One test covers the system voice and how
 * fast stop() silences it, the other a generated tone in place of cloud speech, at full and at
 * zero volume.
 */
#include "Audio/Platform/PulseContext.h"
#include "Audio/Platform/PulseRecordStream.h"
#include "Runtime/EventLoopScheduler.h"
#include "Services/InterviewerVoice.h"
#include "Services/Platform/EspeakVoice.h"
#include "Services/Platform/FliteVoice.h"
#include "Services/Platform/PulseSpeechPlayer.h"
#include "Services/Platform/SystemVoiceForLocale.h"
#include "support/EventLoopWait.h"

#include <QtEndian>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <mutex>
#include <numbers>

namespace velmo::app {
namespace {

using test::waitUntil;

// Records the monitor of the default sink "spk" of the test sound server: what everyone hears.
class MonitorRecorder {
public:
    static constexpr double rate = 48000;
    // A fraction of full scale: 0.05 × 32768 = 1638.4, so a sample counts as loud from a magnitude
    // of 1639.
    static constexpr float loud = 0.05f;

    explicit MonitorRecorder(core::PulseContext& context) : context_(context) {
        listener_ = context_.addReadyListener([this](pa_context* c) {
            stream_ = core::PulseRecordStream::create(
                c, core::AudioFormat{rate, 1, core::SampleType::int16, true}, "voice test monitor",
                {[this](std::span<const std::byte> frames) { add(frames); }, {}});
            // If no stream could be created, no frames arrive and SetUp reports it after its
            // timeout.
            if (stream_) {
                stream_->connect("spk.monitor");
            }
        });
    }
    ~MonitorRecorder() {
        // The listener goes first, so that no ready event creates another stream afterwards. The
        // stream is dropped by hand because the mutex and the flags its callback writes to are
        // declared after it and would otherwise be destroyed before it.
        context_.removeListener(listener_);
        context_.withLock([this](pa_context*) { stream_.reset(); });
    }

    qint64 frames() const { return frames_; }
    // Loud frames among those received after `from`.
    qint64 loudFramesAfter(qint64 from) const {
        const std::lock_guard lock(mutex_);
        qint64 count = 0;
        for (qint64 i = std::max<qint64>(from, 0); i < qint64(loudness_.size()); ++i) {
            count += loudness_[std::size_t(i)] ? 1 : 0;
        }
        return count;
    }

private:
    void add(std::span<const std::byte> bytes) {
        const std::lock_guard lock(mutex_);
        // Two bytes make one mono sample, hence one frame; an odd byte at the end is left out.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const auto sample = qFromLittleEndian<qint16>(&bytes[i]);
            loudness_.push_back(std::abs(sample / 32768.0f) > loud);
        }
        frames_ = qint64(loudness_.size());
    }

    core::PulseContext& context_;
    core::PulseContext::ListenerID listener_ = 0;
    std::unique_ptr<core::PulseRecordStream> stream_;
    mutable std::mutex mutex_;
    std::vector<bool> loudness_;
    std::atomic<qint64> frames_ = 0;
};

// Answers every line at once with a second of a loud tone.
class ToneSynthesizer final : public core::SpeechSynthesizing {
public:
    explicit ToneSynthesizer(core::Scheduler& mainThread) : mainThread_(mainThread) {}

    core::RequestHandle synthesize(const QString&, std::function<void(Result)> done) override {
        // 24000 samples of two bytes at 24000 Hz make exactly one second.
        QByteArray pcm(24000 * 2, Qt::Uninitialized);
        auto* samples = reinterpret_cast<qint16*>(pcm.data());
        for (int i = 0; i < 24000; ++i) {
            samples[i] = qint16(16000 * std::sin(2 * std::numbers::pi * 440 * i / 24000.0));
        }
        // Posted instead of called directly, so synthesize() has returned its handle before the
        // result arrives.
        mainThread_.post([done, pcm] { done(core::SynthesizedSpeech{pcm, 24000}); });
        return {};
    }

private:
    core::Scheduler& mainThread_;
};

class InterviewerVoiceAudioTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(waitUntil([&] { return monitor.frames() > 0; }, 10000)) << "the monitor gives no data";
    }

    // The scheduler and the context come first because the members below use them. Destruction
    // runs in reverse, so the recorder can still reach the context in its destructor.
    core::EventLoopScheduler mainThread;
    core::PulseContext context;
    MonitorRecorder monitor{context};
    std::shared_ptr<PulseSpeechPlayer> player = std::make_shared<PulseSpeechPlayer>(context, mainThread);
    std::shared_ptr<SystemVoice> systemVoice = makeSystemVoice(QLocale(QLocale::English), mainThread);
};

// The system voice made for a locale: flite for English, espeak-ng for the others.
class SystemVoiceAudioTest : public InterviewerVoiceAudioTest,
                             public testing::WithParamInterface<const char*> {};

TEST_P(SystemVoiceAudioTest, TheSystemVoiceIsHeardAndStopCutsItOffAtOnce) {
    const QLocale locale{QString::fromLatin1(GetParam())};
    systemVoice = makeSystemVoice(locale, mainThread);
    const bool english = locale.language() == QLocale::English;
    EXPECT_EQ(dynamic_cast<FliteVoice*>(systemVoice.get()) != nullptr, english);
    EXPECT_EQ(dynamic_cast<EspeakVoice*>(systemVoice.get()) != nullptr, !english);
    // The empty cloud provider sends the line straight to the system voice.
    InterviewerVoice voice(mainThread, {}, player, systemVoice);
    int released = 0;
    // The line is long so that speech is still under way when the first loud frame is noticed and
    // stop() is called.
    core::Timer line =
        voice.speak(QStringLiteral("Walk me through the design of a system you built, from the first "
                                   "sketch to the day it went live, and what you would change now."),
                    [&] { ++released; });
    ASSERT_TRUE(waitUntil([&] { return monitor.loudFramesAfter(0) > 0; }, 15000))
        << "the voice was not heard";
    EXPECT_EQ(voice.lastSource(), InterviewerVoice::Source::system);

    voice.stop();
    const qint64 stoppedAt = monitor.frames();
    // 0.1 × 48000 = 4800 frames, or 100 ms. Waiting for five times that leaves the stretch from
    // 100 ms to 500 ms after the stop to be checked for silence.
    const auto allowance = qint64(0.1 * MonitorRecorder::rate);
    ASSERT_TRUE(waitUntil([&] { return monitor.frames() > stoppedAt + 5 * allowance; }));
    EXPECT_EQ(monitor.loudFramesAfter(stoppedAt + allowance), 0) << "heard more than 100 ms after the stop";
    EXPECT_TRUE(waitUntil([&] { return released == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Locales, SystemVoiceAudioTest, testing::Values("en_US", "de_DE"));

TEST_F(InterviewerVoiceAudioTest, CloudSpeechPlaysToItsEndAtTheVoicesVolume) {
    for (const float volume : {1.0f, 0.0f}) {
        auto synthesizer = std::make_shared<ToneSynthesizer>(mainThread);
        InterviewerVoice voice(
            mainThread, [synthesizer] { return synthesizer; }, player, systemVoice);
        voice.setVolume(volume);
        const qint64 startedAt = monitor.frames();
        bool released = false;
        core::Timer line = voice.speak(QStringLiteral("A tone."), [&] { released = true; });
        // Released when the server has drained the stream: the tone has been played by then.
        ASSERT_TRUE(waitUntil([&] { return released; }, 15000)) << volume;
        EXPECT_EQ(voice.lastSource(), InterviewerVoice::Source::cloud);
        const qint64 releasedAt = monitor.frames();
        // 0.3 × 48000 = 14400 more frames let sound still on its way reach the recorder. This also
        // keeps the end of the loud pass out of the silent pass that follows.
        ASSERT_TRUE(
            waitUntil([&] { return monitor.frames() > releasedAt + qint64(0.3 * MonitorRecorder::rate); }));
        const qint64 loudFrames = monitor.loudFramesAfter(startedAt);
        // At full volume the tone peaks at 16000 / 32768, about 0.49, and is above the threshold
        // some 93% of the time. That gives roughly 44900 loud frames, well over the 0.8 × 48000 =
        // 38400 asked for.
        if (volume > 0) {
            // Most of the second of tone; its quiet zero crossings do not count.
            EXPECT_GT(loudFrames, qint64(0.8 * MonitorRecorder::rate));
        } else {
            EXPECT_EQ(loudFrames, 0);
        }
    }
}

} // namespace
} // namespace velmo::app
