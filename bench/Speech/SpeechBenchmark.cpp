#include "Runtime/EventLoopScheduler.h"
#include "Speech/Platform/PocketSphinxRecognizer.h"
#include "Speech/SpeechPipeline.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <mutex>
#include <sys/resource.h>
#include <thread>

// Speech recognition with the general language model on espeak-ng speech: how fast the decoder
// runs against the clock, how long its queue gets, and how long a final takes after the voice
// stops. Needs espeak-ng and sox.

using namespace velmo::core;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double rate = 16000;
constexpr qsizetype bufferFrames = 320;

struct Span {
    double start;
    double end;
};

// About 60 s of sentences with pauses between them, and where each sentence is audible.
struct Stream {
    std::vector<qint16> samples;
    std::vector<Span> speech;
    double duration() const { return static_cast<double>(samples.size()) / rate; }
};

std::vector<qint16> spoken(const QString& text) {
    QTemporaryDir dir;
    const QString wav = dir.filePath("s.wav");
    const QString raw = dir.filePath("s.raw");
    QProcess::execute("espeak-ng", {"-w", wav, text});
    QProcess::execute("sox", {"-D", wav, "-r", "16000", "-c", "1", "-b", "16", "-e", "signed-integer", raw});
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    std::vector<qint16> samples(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

void addQuiet(Stream& stream, double seconds) {
    std::uint32_t noise = 12345;
    for (auto n = static_cast<std::size_t>(seconds * rate); n > 0; --n) {
        noise = noise * 1664525u + 1013904223u;
        stream.samples.push_back(static_cast<qint16>(static_cast<int>(noise >> 28) - 8));
    }
}

const Stream& sixtySeconds() {
    static const Stream stream = [] {
        const QStringList sentences{"hello there, how are you today",
                                    "please open the window before the meeting starts",
                                    "what time does the train leave for the city",
                                    "I think we should move the deadline to next friday",
                                    "can you tell me more about your last project",
                                    "the weather has been very cold this week",
                                    "let us review the numbers from the second quarter",
                                    "turn off the lights when you leave the room"};
        Stream s;
        addQuiet(s, 1.0);
        for (int i = 0; s.duration() < 59; ++i) {
            const auto samples = spoken(sentences[i % sentences.size()]);
            const auto loud = [](qint16 x) { return std::abs(x) > 300; };
            const double offset = s.duration();
            const auto first = std::find_if(samples.begin(), samples.end(), loud);
            const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
            s.speech.push_back({offset + static_cast<double>(first - samples.begin()) / rate,
                                offset + static_cast<double>(samples.rend() - last) / rate});
            s.samples.insert(s.samples.end(), samples.begin(), samples.end());
            addQuiet(s, 1.0 + 0.25 * (i % 3));
        }
        return s;
    }();
    return stream;
}

AudioBuffer bufferAt(const Stream& stream, std::size_t offset) {
    const auto count =
        std::min<qsizetype>(bufferFrames, static_cast<qsizetype>(stream.samples.size() - offset));
    auto buffer = AudioBuffer::create({rate, 1, SampleType::int16, true}, count);
    buffer->setFrameLength(count);
    std::copy_n(stream.samples.begin() + static_cast<std::ptrdiff_t>(offset), count, buffer->int16Channel(0));
    return std::move(*buffer);
}

// Processor time of the whole process so far: the decoders' work, whatever else runs on the machine.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "SpeechBenchmark";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void turnLoopUntil(const std::function<bool()>& condition) {
    while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Pipelines at once, each fed the whole stream as fast as its capture thread can: decoding time
// over audio time. The decoder is done when the final of the last sentence has come.
void BM_RealTimeFactor(benchmark::State& state) {
    application();
    const Stream& stream = sixtySeconds();
    const auto count = static_cast<std::size_t>(state.range(0));
    PocketSphinxRecognizer recognizer;
    EventLoopScheduler scheduler;
    for (auto _ : state) {
        std::vector<std::unique_ptr<SpeechPipeline>> pipelines;
        std::vector<std::atomic<bool>> done(count);
        std::atomic<std::size_t> started = 0;
        for (std::size_t i = 0; i < count; ++i) {
            pipelines.push_back(std::make_unique<SpeechPipeline>("en-US", 0, recognizer, scheduler));
            pipelines.back()->start(
                [&flag = done[i], &stream](const SpeechUpdate& update) {
                    if (update.isFinal && update.endOffset > stream.speech.back().start) {
                        flag = true;
                    }
                },
                nullptr, nullptr, [&started](const auto& result) { started += result.hasValue() ? 1 : 0; });
        }
        turnLoopUntil([&] { return started == count; });
        const auto begin = Clock::now();
        const double processorBegin = processorSeconds();
        std::vector<std::thread> feeders;
        for (auto& pipeline : pipelines) {
            feeders.emplace_back([&stream, p = pipeline.get()] {
                for (std::size_t offset = 0; offset < stream.samples.size(); offset += bufferFrames) {
                    p->append(bufferAt(stream, offset));
                }
            });
        }
        for (auto& feeder : feeders) {
            feeder.join();
        }
        turnLoopUntil([&] {
            return std::all_of(done.begin(), done.end(), [](const auto& flag) { return flag.load(); });
        });
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(seconds);
        state.counters["audio_s"] = stream.duration();
        state.counters["rtf"] = seconds / stream.duration();
        state.counters["cpu_rtf_per_pipeline"] =
            (processorSeconds() - processorBegin) / (stream.duration() * static_cast<double>(count));
        std::atomic<std::size_t> finished = 0;
        for (auto& pipeline : pipelines) {
            pipeline->finish([&finished] { ++finished; });
        }
        turnLoopUntil([&] { return finished == count; });
    }
}

// Decoders at once, fed in 20 ms buffers at the pace of a live capture: the longest the queue got,
// and how long after the last sample of a sentence its final result came (median and worst).
void BM_LiveStream(benchmark::State& state) {
    const Stream& stream = sixtySeconds();
    const auto count = static_cast<std::size_t>(state.range(0));
    PocketSphinxRecognizer recognizer;
    for (auto _ : state) {
        std::mutex mutex;
        std::vector<std::pair<RecognitionResult, Clock::time_point>> finals;
        std::vector<std::unique_ptr<PocketSphinxSession>> sessions;
        std::atomic<std::size_t> ended = 0;
        for (std::size_t i = 0; i < count; ++i) {
            auto session =
                recognizer.startDecoder("en-US", {[&mutex, &finals, i](const RecognitionResult& result) {
                                                      if (result.isFinal && i == 0) {
                                                          std::lock_guard lock(mutex);
                                                          finals.emplace_back(result, Clock::now());
                                                      }
                                                  },
                                                  [&ended](const auto&) { ++ended; }});
            sessions.push_back(std::move(session).value());
        }
        const auto begin = Clock::now();
        const auto fedAt = [begin](double streamTime) {
            return begin +
                   std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(streamTime));
        };
        for (std::size_t offset = 0; offset < stream.samples.size(); offset += bufferFrames) {
            std::this_thread::sleep_until(fedAt(static_cast<double>(offset + bufferFrames) / rate));
            for (auto& session : sessions) {
                session->feed(bufferAt(stream, offset));
            }
        }
        // Let every decoder work off its queue, so that late finals count too.
        for (auto& session : sessions) {
            session->endInput();
        }
        while (ended < count) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::vector<double> latencies;
        {
            std::lock_guard lock(mutex);
            for (const Span& span : stream.speech) {
                // The first final that ends after the sentence began and reaches into its end.
                const auto match = std::find_if(finals.begin(), finals.end(), [&](const auto& entry) {
                    return entry.first.end > span.end - 0.3 && entry.first.start < span.end;
                });
                if (match != finals.end()) {
                    latencies.push_back(
                        std::chrono::duration<double>(match->second - fedAt(span.end)).count());
                }
            }
        }
        qint64 peak = 0;
        for (auto& session : sessions) {
            peak = std::max(peak, session->peakQueuedSamples());
        }
        std::sort(latencies.begin(), latencies.end());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        state.counters["queue_peak_s"] = static_cast<double>(peak) / rate;
        state.counters["sentences"] = static_cast<double>(stream.speech.size());
        state.counters["finals_matched"] = static_cast<double>(latencies.size());
        if (!latencies.empty()) {
            state.counters["latency_median_s"] = latencies[latencies.size() / 2];
            state.counters["latency_max_s"] = latencies.back();
        }
    }
}

} // namespace

BENCHMARK(BM_RealTimeFactor)
    ->ArgName("pipelines")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_LiveStream)
    ->ArgName("decoders")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
