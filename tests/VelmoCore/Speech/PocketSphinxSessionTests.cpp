/*
 * Feeds synthetic speech to real decoders and checks the texts and times that come back. External
 * programs speak the sentences and convert them to 16 kHz samples, and a Stream joins them with
 * quiet while noting where each sentence is audible. The audio then goes either through a whole
 * pipeline or straight into a recognizer session, and results are compared with those noted spans.
 * Grammars limit what can be heard where a test depends on exact words. Running these tests needs
 * flite, espeak-ng, sox and the installed US English model.
 */
#include "Settings/InMemoryStore.h"
#include "Speech/Platform/PocketSphinxRecognizer.h"
#include "Speech/SpeechPipeline.h"
#include "support/EventLoopWait.h"
#include "support/QStringPrinter.h"
#include "support/VirtualTime.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace velmo::core {

// It has to be in the namespace of RecognitionResult, where googletest finds it by
// argument-dependent lookup; a failed comparison then shows the kind, text and times of a result.
void PrintTo(const RecognitionResult& result, std::ostream* out) {
    *out << (result.isFinal ? "final " : "volatile ") << '"' << result.text.toStdString() << "\" "
         << result.start << "-" << result.end;
}

} // namespace velmo::core

using namespace velmo::core;
using velmo::test::VirtualTime;
using velmo::test::waitUntil;

namespace {

// Samples per second. The sox calls spell the same rate out as "16000", so both have to change
// together, or all offsets in seconds would be wrong.
constexpr double rate = 16000;

// flite's US English voice, which the recogniser hears almost word for word; espeak-ng's, which
// it hears poorly, where a test needs a voice that a cold decoder mishears.
enum class Voice { flite, espeak };

// Speech converted without dither so that it is the same on every run.
std::vector<qint16> spoken(const QString& text, Voice voice) {
    QTemporaryDir dir;
    const QString wav = dir.filePath("speech.wav");
    const QString raw = dir.filePath("speech.raw");
    const bool made = voice == Voice::flite
                          ? QProcess::execute("flite", {"-voice", "slt", "-t", text, "-o", wav}) == 0
                          : QProcess::execute("espeak-ng", {"-w", wav, text}) == 0;
    // Raw output has no header, so the file's bytes are the 16-bit samples themselves. A failed
    // speech program skips sox, because the condition stops at the first failure.
    if (!made || QProcess::execute("sox", {"-D", wav, "-r", "16000", "-c", "1", "-b", "16", "-e",
                                           "signed-integer", raw}) != 0) {
        // A fatal assertion is not possible in a function that returns a value, so the failure is
        // recorded and an empty result returned.
        ADD_FAILURE() << "the speech program or sox failed";
        return {};
    }
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no converted speech";
        return {};
    }
    const QByteArray bytes = file.readAll();
    // Two bytes make one sample; the division drops an odd last byte, and the copy takes its
    // length from the samples so that it fits.
    std::vector<qint16> samples(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

// A quiet room: faint noise, the same on every run.
std::vector<qint16> quiet(double seconds) {
    std::vector<qint16> samples(static_cast<std::size_t>(seconds * rate));
    std::uint32_t state = 12345;
    for (auto& sample : samples) {
        // A linear congruential generator with a fixed seed; the unsigned arithmetic wraps around
        // by definition, so every platform gives the same sequence.
        state = state * 1664525u + 1013904223u;
        // The top four bits give 0 to 15, and less 8 that is -8 to 7: far below the level of 300
        // at which a stream counts as speech.
        sample = static_cast<qint16>(static_cast<int>(state >> 28) - 8);
    }
    return samples;
}

// Seconds from the start of the stream, the same scale as the offsets in the results.
struct Span {
    double start;
    double end;
};

// A stream of sentences between stretches of quiet, with where each sentence is audible.
struct Stream {
    std::vector<qint16> samples;
    std::vector<Span> speech;

    void addQuiet(double seconds) {
        const auto q = quiet(seconds);
        samples.insert(samples.end(), q.begin(), q.end());
    }
    void addSpeech(const QString& text, Voice voice = Voice::flite) {
        const auto s = spoken(text, voice);
        // The speech program may leave near silence at either end of a sentence. Samples above
        // this level mark the audible part, which is what the recognized times are compared with.
        const auto loud = [](qint16 x) { return std::abs(x) > 300; };
        const auto first = std::find_if(s.begin(), s.end(), loud);
        // The backward search stops at the last loud sample, and s.rend() - last is then the index
        // just after it. With 10 samples and the last loud one at index 6, last is three steps in
        // and the difference is 7.
        const auto last = std::find_if(s.rbegin(), s.rend(), loud);
        // Has to be taken before the samples are appended, while the size still marks where the
        // sentence begins. With 0.8 s of quiet in front, 12800 samples give an offset of 0.8.
        const double offset = static_cast<double>(samples.size()) / rate;
        speech.push_back({offset + static_cast<double>(first - s.begin()) / rate,
                          offset + static_cast<double>(s.rend() - last) / rate});
        // The whole sentence is added, with its soft edges, so the pause heard between two
        // sentences is a little longer than the quiet asked for.
        samples.insert(samples.end(), s.begin(), s.end());
    }
    double duration() const { return static_cast<double>(samples.size()) / rate; }
};

// Frames `offset` to `offset + frames` of the stream (fewer at its end) as one buffer.
AudioBuffer bufferOf(const Stream& stream, std::size_t offset, qsizetype frames) {
    // The offset must not lie past the end, as the unsigned subtraction would wrap around. With
    // 1000 samples, offset 960 and 320 frames wanted, the last buffer gets 40.
    const auto count = std::min<qsizetype>(frames, static_cast<qsizetype>(stream.samples.size() - offset));
    auto buffer = AudioBuffer::create({rate, 1, SampleType::int16, true}, count);
    buffer->setFrameLength(count);
    std::copy_n(stream.samples.begin() + static_cast<std::ptrdiff_t>(offset), count, buffer->int16Channel(0));
    return std::move(*buffer);
}

// The stream as a laptop's microphone in a room gives it: quieter, without lows and highs, with
// some reverberation and noise; far from the model's start value in level and colour. sox runs
// in its repeatable mode, so the noise is the same on every run.
Stream inARoom(const Stream& clean) {
    QTemporaryDir dir;
    // Headerless files tell sox nothing about their format, so these options are repeated before
    // each input and output file.
    const QStringList raw{"-t", "raw", "-r", "16000", "-e", "signed-integer", "-b", "16", "-c", "1"};
    QFile cleanFile(dir.filePath("clean.raw"));
    if (!cleanFile.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write the clean stream";
        return {};
    }
    cleanFile.write(reinterpret_cast<const char*>(clean.samples.data()),
                    static_cast<qint64>(clean.samples.size() * 2));
    // Closing writes out what is still buffered; sox opens the file by name and would otherwise
    // miss the end of it.
    cleanFile.close();
    const QString coloured = dir.filePath("coloured.raw");
    const QString noise = dir.filePath("noise.raw");
    const QString room = dir.filePath("room.raw");
    // Three runs, each needing the one before to succeed: the speech is made 12 dB quieter,
    // limited to 400-3000 Hz and given reverberation; pink noise of the stream's length is made;
    // the two are mixed.
    if (QProcess::execute(
            "sox", QStringList{"-R", "-D"} + raw + QStringList{cleanFile.fileName()} + raw +
                       QStringList{coloured, "gain", "-12", "sinc", "400-3000", "reverb", "60"}) != 0 ||
        QProcess::execute("sox", QStringList{"-R", "-D", "-n"} + raw +
                                     QStringList{noise, "synth", QString::number(clean.duration()),
                                                 "pinknoise", "vol", "0.003"}) != 0 ||
        QProcess::execute("sox", QStringList{"-R", "-D", "-m"} + raw + QStringList{coloured} + raw +
                                     QStringList{noise} + raw + QStringList{room}) != 0) {
        ADD_FAILURE() << "sox failed";
        return {};
    }
    QFile roomFile(room);
    if (!roomFile.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no coloured stream";
        return {};
    }
    const QByteArray bytes = roomFile.readAll();
    // Copying the clean stream keeps its speech spans. The samples are set to the same length and
    // to zero, so a shorter sox output ends in silence and a longer one is cut, and the spans
    // still fit.
    Stream result = clean;
    result.samples.assign(clean.samples.size(), 0);
    std::memcpy(result.samples.data(), bytes.constData(),
                std::min<std::size_t>(result.samples.size() * 2, static_cast<std::size_t>(bytes.size())));
    return result;
}

// Two possible sentences, so a test can expect exact words from the decoder.
const char* const commands =
    "#JSGF V1.0;\ngrammar commands;\npublic <command> = please open the window | turn off "
    "the lights;\n";

// Holds one question more than the test speaks, and the sentences differ enough that a poorly
// heard one can come out as another or as nothing.
const char* const questions =
    "#JSGF V1.0;\ngrammar questions;\npublic <question> = tell me about yourself | please open the window | "
    "turn off the lights | what time does the train leave | can you tell me more about your last project;\n";

// Any run of these words, so that speech cut anywhere still matches.
const char* const wordLoop =
    "#JSGF V1.0;\ngrammar words;\npublic <words> = (the | quick | brown | fox | jumps | "
    "over | lazy | dog | and | keeps | on | running)+;\n";

// Offers two ways to the decoder: recognise goes through the pipeline with its start and finish,
// and decodeInBuffers talks to a session directly, which also shows the raw results. The virtual
// clock serves the pipeline; waiting for the decoder itself takes real time.
class PocketSphinxSessionTest : public testing::Test {
protected:
    // The name is always the same, so a second grammar in one test would replace the first. The
    // file is closed when the function returns, before a recognizer reads it, and it lives as long
    // as the fixture's folder.
    QString grammarFile(const char* grammar) {
        QFile file(dir.filePath("test.gram"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(grammar);
        return file.fileName();
    }

    // Runs a pipeline over the whole stream, fed in 20 ms buffers as fast as it goes, and returns
    // the updates it reported.
    std::vector<SpeechUpdate> recognise(PocketSphinxRecognizer& recognizer, const Stream& stream,
                                        std::optional<CepstralMeanMemory> inputDevice = std::nullopt) {
        // The optional memory of the input device gives the decoder its start value and receives a
        // new one; without it each run starts cold.
        SpeechPipeline pipeline("en-US", 0, recognizer, time, std::move(inputDevice));
        std::mutex mutex;
        std::vector<SpeechUpdate> updates;
        std::optional<Expected<void, SpeechStartError>> started;
        pipeline.start(
            [&](const SpeechUpdate& update) {
                // Updates may arrive while the test's thread reads the list in its wait, so both
                // sides take the lock.
                std::lock_guard lock(mutex);
                updates.push_back(update);
            },
            [](const RecognizerError& error) { ADD_FAILURE() << error.description().toStdString(); }, nullptr,
            [&](const auto& result) { started = result; });
        // The pipeline must have started before audio is appended, and starting includes loading
        // the model, hence the long limit.
        EXPECT_TRUE(waitUntil([&] { return started.has_value(); }, 10000, &time));
        if (!started || !started->hasValue()) {
            ADD_FAILURE() << "not started";
            return {};
        }
        constexpr qsizetype piece = 320;
        for (std::size_t offset = 0; offset < stream.samples.size(); offset += piece) {
            pipeline.append(bufferOf(stream, offset, piece));
        }
        // The decoder catches up on its own; finishing waits for it (within its limit) once all
        // audio is decoded, so wait for the last final first.
        waitUntil(
            [&] {
                // Half a second of slack is left because the decoder's end of speech need not
                // match the audible end exactly. A run that gets no such final goes on after 60 s
                // of real time, and the calling test judges what has been reported.
                std::lock_guard lock(mutex);
                return !updates.empty() && updates.back().isFinal &&
                       updates.back().endOffset > stream.speech.back().end - 0.5;
            },
            60000);
        bool finished = false;
        // Finishing is asynchronous, so the updates are read only after its callback has come.
        pipeline.finish([&] { finished = true; });
        EXPECT_TRUE(waitUntil([&] { return finished; }, 5000, &time));
        std::lock_guard lock(mutex);
        return updates;
    }

    // Every result of a session fed the whole stream in buffers of `frames`, as fast as it goes,
    // up to the end of its results.
    static std::vector<RecognitionResult> decodeInBuffers(PocketSphinxRecognizer& recognizer,
                                                          const Stream& stream, qsizetype frames) {
        std::mutex mutex;
        std::vector<RecognitionResult> results;
        // Set by the callback that marks the end of the results. A promise can be set just once,
        // so a session that reported its end twice would raise an exception here.
        std::promise<void> ended;
        auto session =
            recognizer.startSession("en-US",
                                    {[&](const RecognitionResult& result) {
                                         std::lock_guard lock(mutex);
                                         results.push_back(result);
                                     },
                                     [&ended](const std::optional<RecognizerError>&) { ended.set_value(); }},
                                    {});
        if (!session) {
            ADD_FAILURE() << session.error().description().toStdString();
            return {};
        }
        // The last buffer is shorter when the stream's length is not a multiple of the size.
        // Feeding does not wait for results, so the end of input has to be signalled afterwards
        // for the session to finish what is left.
        for (std::size_t offset = 0; offset < stream.samples.size();
             offset += static_cast<std::size_t>(frames)) {
            (*session)->feed(bufferOf(stream, offset, frames));
        }
        (*session)->endInput();
        // By this time the session has announced its end, so the list is complete; after a timeout
        // it holds what has come so far.
        EXPECT_EQ(ended.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
        std::lock_guard lock(mutex);
        return results;
    }

    // Drops the volatile results, whose text may still change, and keeps the order.
    static std::vector<QString> finalTexts(const std::vector<RecognitionResult>& results) {
        std::vector<QString> texts;
        for (const auto& result : results) {
            if (result.isFinal) {
                texts.push_back(result.text);
            }
        }
        return texts;
    }

    static std::vector<SpeechUpdate> finals(const std::vector<SpeechUpdate>& updates) {
        std::vector<SpeechUpdate> result;
        std::copy_if(updates.begin(), updates.end(), std::back_inserter(result),
                     [](auto& u) { return u.isFinal; });
        return result;
    }

    QTemporaryDir dir;
    VirtualTime time;
};

// The 1.5 s of quiet after each sentence lets the detector end the utterance, so two sentences
// must give two finals. The times may be 0.3 s off at either end.
TEST_F(PocketSphinxSessionTest, WithAGrammarEachSentenceEndsAsAFinalAtItsOwnTimes) {
    Stream stream;
    stream.addQuiet(0.8);
    stream.addSpeech("please open the window");
    stream.addQuiet(1.5);
    stream.addSpeech("turn off the lights");
    stream.addQuiet(1.5);
    PocketSphinxRecognizer recognizer(PocketSphinxModelDirectory::system(), grammarFile(commands));

    const auto updates = recognise(recognizer, stream);
    const auto results = finals(updates);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].text, "please open the window");
    EXPECT_EQ(results[1].text, "turn off the lights");
    for (std::size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(results[i].startOffset, stream.speech[i].start, 0.3);
        EXPECT_NEAR(results[i].endOffset, stream.speech[i].end, 0.3);
    }

    // Volatile updates come during their utterance, each differing from the one before it.
    std::optional<SpeechUpdate> previous;
    // The same text twice in a row would be a needless update, unless a final lies between, since
    // a new utterance may begin with the same words.
    for (const auto& update : updates) {
        if (!update.isFinal) {
            SCOPED_TRACE(update.text.toStdString());
            EXPECT_TRUE(!previous || previous->isFinal || previous->text != update.text);
            // Two spans overlap when each starts before the other ends; touching ends do not
            // count. A volatile update that belongs to no final would fail here.
            EXPECT_TRUE(std::any_of(results.begin(), results.end(), [&](const SpeechUpdate& final) {
                return update.startOffset < final.endOffset && update.endOffset > final.startOffset;
            }));
        }
        previous = update;
    }
}

// The words run on for longer than the limit without a pause, so the cut has to come from the
// length alone. Eight rounds of 13 words give 104 words.
TEST_F(PocketSphinxSessionTest, UninterruptedSpeechIsCutAfterTwentySeconds) {
    Stream stream;
    stream.addQuiet(0.5);
    QString text;
    for (int i = 0; i < 8; ++i) {
        text += "the quick brown fox jumps over the lazy dog and keeps on running ";
    }
    // Where the cut falls is measured on espeak-ng's steady speech.
    stream.addSpeech(text, Voice::espeak);
    stream.addQuiet(1.5);
    // Makes sure that the voice spoke long enough; in a shorter stretch the limit of 20 s might
    // not be reached and the test would show nothing.
    ASSERT_GT(stream.speech[0].end - stream.speech[0].start, 24);
    PocketSphinxRecognizer recognizer(PocketSphinxModelDirectory::system(), grammarFile(wordLoop));

    const auto results = finals(recognise(recognizer, stream));
    ASSERT_GE(results.size(), 2u);
    EXPECT_TRUE(results[0].text.startsWith("the quick brown")) << results[0].text.toStdString();
    EXPECT_NEAR(results[0].startOffset, stream.speech[0].start, 0.3);
    // The utterance began between the stream's start and the speech's, and ran 20 s.
    EXPECT_GE(results[0].endOffset, 20);
    // The utterance may have begun up to the first audible sample, and the extra 0.05 s allows for
    // the decoder's step size. If speech starts at 0.6 s, the cut lies between 20 and 20.65 s.
    EXPECT_LE(results[0].endOffset, stream.speech[0].start + 20.05);
    for (std::size_t i = 1; i < results.size(); ++i) {
        // The pieces after the cut may not reach back into the one before, and the limit applies
        // to them as well.
        EXPECT_GE(results[i].startOffset, results[i - 1].endOffset);
        EXPECT_LE(results[i].endOffset - results[i].startOffset, 20.05);
    }
    // The last piece must reach the end of the speech, so nothing is lost after the cut.
    EXPECT_NEAR(results.back().endOffset, stream.speech[0].end, 0.3);
}

// Without a grammar the exact words are not certain, so just the times are checked: finals in
// order, not empty, inside the stream and on top of real speech.
TEST_F(PocketSphinxSessionTest, TheGeneralModelGivesFinalsWithSaneTimes) {
    Stream stream;
    stream.addQuiet(0.8);
    stream.addSpeech("hello there, how are you today");
    stream.addQuiet(1.5);
    stream.addSpeech("please open the window");
    stream.addQuiet(1.5);
    PocketSphinxRecognizer recognizer;

    const auto results = finals(recognise(recognizer, stream));
    ASSERT_FALSE(results.empty());
    double previousEnd = 0;
    for (const auto& result : results) {
        SCOPED_TRACE(result.text.toStdString());
        EXPECT_GE(result.startOffset, previousEnd);
        EXPECT_LT(result.startOffset, result.endOffset);
        EXPECT_LE(result.endOffset, stream.duration());
        // A final heard in the quiet alone would be an invention of the decoder. One from 0.9 to
        // 2.0 s passes if a sentence is audible from 0.85 to 2.1 s.
        const bool overlapsSpeech =
            std::any_of(stream.speech.begin(), stream.speech.end(), [&](const Span& s) {
                return result.startOffset < s.end && result.endOffset > s.start;
            });
        EXPECT_TRUE(overlapsSpeech);
        previousEnd = result.endOffset;
    }
}

// Both sessions come from the same recognizer object, so state shared between decoders would show
// as a wrong or missing sentence.
TEST_F(PocketSphinxSessionTest, TwoDecodersAtOnceRecogniseIndependently) {
    Stream stream;
    stream.addQuiet(0.8);
    stream.addSpeech("turn off the lights");
    stream.addQuiet(1.5);
    PocketSphinxRecognizer recognizer(PocketSphinxModelDirectory::system(), grammarFile(commands));

    // Each thread loads its own decoder, feeds it and waits for the end of its results.
    std::vector<QString> first;
    std::vector<QString> second;
    std::thread other([&] { second = finalTexts(decodeInBuffers(recognizer, stream, 320)); });
    first = finalTexts(decodeInBuffers(recognizer, stream, 320));
    // The join comes before second is read, as the other thread writes it without a lock, and a
    // thread that is still joinable when destroyed would end the program.
    other.join();
    EXPECT_EQ(first, std::vector<QString>{"turn off the lights"});
    EXPECT_EQ(second, std::vector<QString>{"turn off the lights"});
}

// Compares volatile results as well as finals, with their times and without tolerance. This holds
// only if the session decodes in steps of its own and carries the rest of each buffer over to the
// next.
TEST_F(PocketSphinxSessionTest, TheSameAudioGivesTheSameResultsAndTimesWhateverItsBufferSizes) {
    Stream stream;
    stream.addQuiet(0.8);
    stream.addSpeech("hello there, how are you today");
    stream.addQuiet(1.0);
    stream.addSpeech("please open the window before the meeting starts");
    // A pause close to what the detector takes for the end of speech.
    stream.addQuiet(0.45);
    stream.addSpeech("can you tell me more about your last project");
    stream.addQuiet(1.5);
    PocketSphinxRecognizer recognizer;

    // 6.25 ms, 32 ms and the microphone capture's 256 ms: none a whole number of decoding steps.
    const auto reference = decodeInBuffers(recognizer, stream, 100);
    // Without this check, a decoder that hears nothing would pass, as empty lists are equal.
    ASSERT_GE(finalTexts(reference).size(), 2u);
    for (const qsizetype frames : {512, 4096}) {
        SCOPED_TRACE(frames);
        EXPECT_EQ(decodeInBuffers(recognizer, stream, frames), reference);
    }
}

// Runs the same room recording twice with one memory. The first run starts from the model's
// values, which do not suit this sound, and leaves its estimate behind; the second starts from
// that estimate.
TEST_F(PocketSphinxSessionTest, AWarmStartHearsTheFirstUtteranceThatAColdStartMisses) {
    Stream clean;
    clean.addQuiet(0.8);
    const std::vector<QString> sentences{"tell me about yourself", "please open the window",
                                         "turn off the lights", "what time does the train leave"};
    for (const QString& sentence : sentences) {
        clean.addSpeech(sentence, Voice::espeak);
        clean.addQuiet(1.5);
    }
    const Stream room = inARoom(clean);
    PocketSphinxRecognizer recognizer(PocketSphinxModelDirectory::system(), grammarFile(questions));
    // The pipeline gets a copy, but copies share the store through its pointer, so what the first
    // run saves is there for the second and for the check between them.
    const CepstralMeanMemory laptop(std::make_shared<InMemoryStore>(), QStringLiteral("laptop"));
    // The text has to match exactly and lie over the sentence's own span, so the right words at
    // the wrong place do not count.
    const auto heard = [&room](const std::vector<SpeechUpdate>& results, std::size_t sentence,
                               const QString& text) {
        return std::any_of(results.begin(), results.end(), [&](const SpeechUpdate& result) {
            return result.text == text && result.startOffset < room.speech[sentence].end &&
                   result.endOffset > room.speech[sentence].start;
        });
    };

    const auto cold = finals(recognise(recognizer, room, laptop));
    // The miss is part of the proof: if the cold start heard this sentence, the warm run below
    // would show no gain.
    EXPECT_FALSE(heard(cold, 0, sentences[0]));
    // After its first utterance the cold decoder's own estimate has settled.
    for (std::size_t i = 1; i < sentences.size(); ++i) {
        EXPECT_TRUE(heard(cold, i, sentences[i])) << sentences[i].toStdString();
    }
    // One value for each of the model's 13 cepstral coefficients.
    EXPECT_EQ(laptop.estimate().size(), 13u);

    // Audio, grammar and recognizer are the same as before, so the stored estimate is what makes
    // the first sentence audible now.
    const auto warm = finals(recognise(recognizer, room, laptop));
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        EXPECT_TRUE(heard(warm, i, sentences[i])) << sentences[i].toStdString();
    }
}

// Reads the mean straight after the start, before any audio can change it, so it shows which start
// value the decoder took.
TEST_F(PocketSphinxSessionTest, AStartValueOfAnotherLengthThanTheModelsIsIgnored) {
    PocketSphinxRecognizer recognizer(PocketSphinxModelDirectory::system(), grammarFile(commands));
    const auto cold = recognizer.startDecoder("en-US", {});
    ASSERT_TRUE(cold);
    const auto modelStart = (*cold)->cepstralMean();
    ASSERT_EQ(modelStart.size(), 13u);
    std::vector<float> estimate(13);
    for (std::size_t i = 0; i < estimate.size(); ++i) {
        // Shifted from the model's own values, so that a used estimate and an ignored one give
        // different results.
        estimate[i] = modelStart[i] + 1.5f;
    }

    // Lengths 13, 12 and 14: the matching one is taken over, while one too few or one too many
    // leaves the model's start value, with no error and no partial use.
    const std::vector<std::pair<std::vector<float>, std::vector<float>>> cases{
        {estimate, estimate},
        {std::vector<float>(estimate.begin(), estimate.end() - 1), modelStart},
        {[&] {
             auto longer = estimate;
             longer.push_back(1);
             return longer;
         }(),
         modelStart},
    };
    for (const auto& [given, expected] : cases) {
        SCOPED_TRACE(given.size());
        auto session = recognizer.startDecoder("en-US", {}, given);
        ASSERT_TRUE(session);
        EXPECT_EQ((*session)->cepstralMean(), expected);
    }
}

// The recognizer is created without complaint, as the grammar is not read until a session starts;
// that start then fails with a message meant for people.
TEST_F(PocketSphinxSessionTest, AGrammarThatCannotBeLoadedFailsTheStart) {
    PocketSphinxRecognizer recognizer(PocketSphinxModelDirectory::system(), dir.filePath("missing.gram"));
    auto session = recognizer.startSession("en-US", {}, {});
    ASSERT_FALSE(session);
    EXPECT_EQ(session.error().description(), "The speech grammar could not be loaded.");
}

} // namespace
