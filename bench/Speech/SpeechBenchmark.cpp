#include "Runtime/EventLoopScheduler.h"
#include "Settings/InMemoryStore.h"
#include "Speech/Platform/PocketSphinxRecognizer.h"
#include "Speech/SpeechPipeline.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <sys/resource.h>
#include <thread>

// Speech recognition with the general language model on espeak-ng speech: how fast the decoder
// runs against the clock, how long its queue gets, how long a final takes after the voice stops,
// how many words of the first utterance a new decoder misses on speech coloured like a room's
// microphone with and without a warm start, and how much memory the process takes while the two
// sources of a live session are switched off and on. Needs espeak-ng and sox.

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

// In espeak-ng's default voice unless another is named.
std::vector<qint16> spoken(const QString& text, const QString& voice = {}) {
    QTemporaryDir dir;
    const QString wav = dir.filePath("s.wav");
    const QString raw = dir.filePath("s.raw");
    QProcess::execute("espeak-ng", (voice.isEmpty() ? QStringList() : QStringList{"-v", voice}) +
                                       QStringList{"-w", wav, text});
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

void addSentence(Stream& stream, const QString& text, const QString& voice = {}) {
    const auto samples = spoken(text, voice);
    const auto loud = [](qint16 x) { return std::abs(x) > 300; };
    const double offset = stream.duration();
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    stream.speech.push_back({offset + static_cast<double>(first - samples.begin()) / rate,
                             offset + static_cast<double>(samples.rend() - last) / rate});
    stream.samples.insert(stream.samples.end(), samples.begin(), samples.end());
}

// The sentences with pauses of 1 to 1.5 s between them, repeated until the stream lasts `seconds`.
Stream sentencesFor(const QStringList& sentences, double seconds, const QString& voice = {}) {
    Stream s;
    addQuiet(s, 1.0);
    for (int i = 0; s.duration() < seconds; ++i) {
        addSentence(s, sentences[i % sentences.size()], voice);
        addQuiet(s, 1.0 + 0.25 * (i % 3));
    }
    return s;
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
        return sentencesFor(sentences, 59);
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

// A microphone in a room: sox effects for its level, band and the room's reverberation, and the
// volume of the pink noise mixed in.
struct Room {
    QStringList effects;
    double noise;
};

const std::vector<Room>& rooms() {
    static const std::vector<Room> all{
        {{"gain", "-15", "sinc", "300-3400", "reverb", "20"}, 0.002},
        {{"gain", "-20", "highpass", "250", "lowpass", "3800"}, 0.001},
        {{"gain", "-10", "equalizer", "2500", "1q", "+6", "highpass", "200", "reverb", "15"}, 0.002},
        {{"gain", "-6", "sinc", "200-4000", "reverb", "10"}, 0.002},
    };
    return all;
}

// The stream as heard in the room; sox runs in its repeatable mode, so the noise is the same on
// every run. The speech keeps its times.
Stream inRoom(const Stream& clean, const Room& room) {
    QTemporaryDir dir;
    const QStringList raw{"-t", "raw", "-r", "16000", "-e", "signed-integer", "-b", "16", "-c", "1"};
    const QString cleanPath = dir.filePath("clean.raw");
    const QString coloured = dir.filePath("coloured.raw");
    const QString noise = dir.filePath("noise.raw");
    const QString mixed = dir.filePath("mixed.raw");
    QFile cleanFile(cleanPath);
    if (!cleanFile.open(QIODevice::WriteOnly)) {
        return {};
    }
    cleanFile.write(reinterpret_cast<const char*>(clean.samples.data()),
                    static_cast<qint64>(clean.samples.size() * 2));
    cleanFile.close();
    QProcess::execute("sox", QStringList{"-R", "-D"} + raw + QStringList{cleanPath} + raw +
                                 QStringList{coloured} + room.effects);
    QProcess::execute("sox", QStringList{"-R", "-D", "-n"} + raw +
                                 QStringList{noise, "synth", QString::number(clean.duration()), "pinknoise",
                                             "vol", QString::number(room.noise)});
    QProcess::execute("sox", QStringList{"-R", "-D", "-m"} + raw + QStringList{coloured} + raw +
                                 QStringList{noise} + raw + QStringList{mixed});
    QFile mixedFile(mixed);
    if (!mixedFile.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = mixedFile.readAll();
    Stream result = clean;
    result.samples.assign(clean.samples.size(), 0);
    std::memcpy(result.samples.data(), bytes.constData(),
                std::min<std::size_t>(result.samples.size() * 2, static_cast<std::size_t>(bytes.size())));
    return result;
}

QStringList wordsOf(const QString& text) {
    return text.toLower().remove(',').split(' ', Qt::SkipEmptyParts);
}

// Substitutions, deletions and insertions that turn `said` into `heard`.
int wordErrors(const QStringList& said, const QStringList& heard) {
    std::vector<int> row(static_cast<std::size_t>(heard.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j) {
        row[j] = static_cast<int>(j);
    }
    for (qsizetype i = 1; i <= said.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= heard.size(); ++j) {
            const auto at = static_cast<std::size_t>(j);
            const int above = row[at];
            row[at] =
                std::min({row[at] + 1, row[at - 1] + 1, diagonal + (said[i - 1] == heard[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

struct Decoded {
    std::vector<RecognitionResult> finals;
    std::vector<float> cepstralMean;
};

// One decoder over the whole stream, fed as fast as it goes, from a normalisation start value
// (empty: the model's).
Decoded decode(PocketSphinxRecognizer& recognizer, const Stream& stream, const std::vector<float>& start) {
    std::mutex mutex;
    Decoded decoded;
    std::promise<void> ended;
    auto session = recognizer.startDecoder("en-US",
                                           {[&](const RecognitionResult& result) {
                                                if (result.isFinal) {
                                                    std::lock_guard lock(mutex);
                                                    decoded.finals.push_back(result);
                                                }
                                            },
                                            [&ended](const auto&) { ended.set_value(); }},
                                           start);
    for (std::size_t offset = 0; offset < stream.samples.size(); offset += bufferFrames) {
        (*session)->feed(bufferAt(stream, offset));
    }
    (*session)->endInput();
    ended.get_future().wait();
    // The results have ended: nothing writes them any more.
    decoded.cepstralMean = (*session)->cepstralMean();
    return decoded;
}

// The words of the finals that overlap a stretch of the stream.
QStringList heardDuring(const std::vector<RecognitionResult>& finals, const Span& span) {
    QStringList heard;
    for (const auto& result : finals) {
        if (result.start < span.end && result.end > span.start) {
            heard += wordsOf(result.text);
        }
    }
    return heard;
}

// In each room a first decoder hears some other speech; then a recording of questions is decoded
// cold (from the model's start value) and warm (from what that first decoder ended with). Word
// error rates over all rooms, of the first question alone and of all questions. Each room's
// recording begins with another question. The speech is in espeak-ng's US English voice, which the
// US English model hears far better than the default (British) one.
void BM_FirstUtteranceInARoom(benchmark::State& state) {
    const QString voice = QStringLiteral("en-us");
    const QStringList questions{"tell me about yourself", "what are your greatest strengths",
                                "why do you want to work here", "where do you see yourself in five years",
                                "describe a difficult problem you solved recently"};
    const Stream earlierSpeech =
        sentencesFor({"hello there, how are you today", "I think we should move the deadline to next friday",
                      "let us review the numbers from the second quarter"},
                     12, voice);
    PocketSphinxRecognizer recognizer;
    for (auto _ : state) {
        const auto begin = Clock::now();
        int firstWords = 0;
        int allWords = 0;
        std::array<int, 2> firstErrors{};
        std::array<int, 2> allErrors{};
        for (std::size_t r = 0; r < rooms().size(); ++r) {
            QStringList asked;
            for (qsizetype i = 0; i < questions.size(); ++i) {
                asked.append(questions[(static_cast<qsizetype>(r) + i) % questions.size()]);
            }
            Stream clean;
            addQuiet(clean, 1.0);
            for (const QString& question : asked) {
                addSentence(clean, question, voice);
                addQuiet(clean, 1.25);
            }
            const Stream recording = inRoom(clean, rooms()[r]);
            const auto earlier = decode(recognizer, inRoom(earlierSpeech, rooms()[r]), {});
            const std::array<Decoded, 2> runs{decode(recognizer, recording, {}),
                                              decode(recognizer, recording, earlier.cepstralMean)};
            for (std::size_t i = 0; i < recording.speech.size(); ++i) {
                const QStringList said = wordsOf(asked[static_cast<qsizetype>(i)]);
                allWords += static_cast<int>(said.size());
                firstWords += i == 0 ? static_cast<int>(said.size()) : 0;
                for (std::size_t run = 0; run < runs.size(); ++run) {
                    const int errors = wordErrors(said, heardDuring(runs[run].finals, recording.speech[i]));
                    allErrors[run] += errors;
                    firstErrors[run] += i == 0 ? errors : 0;
                }
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        state.counters["rooms"] = static_cast<double>(rooms().size());
        state.counters["first_wer_cold"] = static_cast<double>(firstErrors[0]) / firstWords;
        state.counters["first_wer_warm"] = static_cast<double>(firstErrors[1]) / firstWords;
        state.counters["all_wer_cold"] = static_cast<double>(allErrors[0]) / allWords;
        state.counters["all_wer_warm"] = static_cast<double>(allErrors[1]) / allWords;
    }
}

// Megabytes of the process's resident memory now, or at its high-water mark.
double memoryMegabytes(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(static_cast<qsizetype>(std::strlen(field)))
                       .trimmed()
                       .split(' ')
                       .first()
                       .toDouble() /
                   1024;
        }
    }
    return 0;
}

// Starts the high-water mark of the resident memory again from what the process holds now.
void resetMemoryPeak() {
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

// One source of a live session: a pipeline of its input device, remade at each switch-on.
struct Source {
    CepstralMeanMemory device;
    std::unique_ptr<SpeechPipeline> pipeline;
    std::shared_ptr<std::atomic<bool>> heardToEnd;
};

// The two sources of a live session, each switched off and on 10 times as the session does it
// (the pipeline finished, then a new one of the same device started), with speech running through
// both between switches. The process's peak resident memory over the run and what it holds after
// it, beside what it held before.
void BM_ToggledSources(benchmark::State& state) {
    application();
    const Stream stream = sentencesFor(
        {"can you tell me more about your last project", "please open the window before the meeting starts"},
        6);
    PocketSphinxRecognizer recognizer;
    EventLoopScheduler scheduler;
    auto store = std::make_shared<InMemoryStore>();
    constexpr int toggles = 10;
    for (auto _ : state) {
        const auto begin = Clock::now();
        const double before = memoryMegabytes("VmRSS:");
        resetMemoryPeak();
        std::array<Source, 2> sources{Source{CepstralMeanMemory(store, "microphone"), nullptr, nullptr},
                                      Source{CepstralMeanMemory(store, "system"), nullptr, nullptr}};
        const auto switchOn = [&](Source& source) {
            source.heardToEnd = std::make_shared<std::atomic<bool>>(false);
            source.pipeline =
                std::make_unique<SpeechPipeline>("en-US", 0, recognizer, scheduler, source.device);
            bool started = false;
            source.pipeline->start(
                [flag = source.heardToEnd, &stream](const SpeechUpdate& update) {
                    if (update.isFinal && update.endOffset > stream.speech.back().start) {
                        *flag = true;
                    }
                },
                nullptr, nullptr, [&started](const auto&) { started = true; });
            turnLoopUntil([&] { return started; });
        };
        const auto switchOff = [&](Source& source) {
            bool finished = false;
            source.pipeline->finish([&finished] { finished = true; });
            turnLoopUntil([&] { return finished; });
            source.pipeline.reset();
        };
        const auto speak = [&] {
            for (auto& source : sources) {
                *source.heardToEnd = false;
                for (std::size_t offset = 0; offset < stream.samples.size(); offset += bufferFrames) {
                    source.pipeline->append(bufferAt(stream, offset));
                }
            }
            turnLoopUntil([&] {
                return std::all_of(sources.begin(), sources.end(),
                                   [](const Source& source) { return source.heardToEnd->load(); });
            });
        };
        for (auto& source : sources) {
            switchOn(source);
        }
        speak();
        for (int toggle = 0; toggle < toggles; ++toggle) {
            for (auto& source : sources) {
                switchOff(source);
                switchOn(source);
                speak();
            }
        }
        for (auto& source : sources) {
            switchOff(source);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        state.counters["toggles_per_source"] = toggles;
        state.counters["rss_before_MB"] = before;
        state.counters["peak_MB"] = memoryMegabytes("VmHWM:");
        state.counters["rss_after_MB"] = memoryMegabytes("VmRSS:");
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
BENCHMARK(BM_FirstUtteranceInARoom)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ToggledSources)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
