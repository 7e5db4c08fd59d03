/*
 * Checks speech recognition end to end by having the system voice speak a sentence and feeding its
 * samples to the recogniser. run() lists the locales, then passes the sound from speak() to
 * recognize(), which looks for the expected phrase in the final texts. The main thread waits by
 * running its loop with a time limit, so callbacks delivered there can arrive during a wait.
 */
#include "Diagnostics/SpeechSelfCheck.h"

#include "Diagnostics/MainLoopWait.h"

#include <Speech/SpeechPipeline.h>
#include <algorithm>
#include <cstring>
#include <mutex>

namespace velmo::app {

namespace {

using nlohmann::json;

// How long the voice may take to render a sentence.
constexpr double speakingLimit = 30;
// Preparing the recogniser loads its model.
constexpr double startLimit = 60;
// The pipeline's own wait for its last results, and some slack for the main loop.
constexpr double finishLimit = core::SpeechPipeline::finishTimeout + 3;

// The final texts, written on the recogniser's thread and read on the main thread.
class Collector {
public:
    void add(const QString& text) {
        const std::lock_guard guard(lock_);
        texts_.append(text);
    }
    QString joined() const {
        const std::lock_guard guard(lock_);
        return texts_.join(u' ');
    }

private:
    mutable std::mutex lock_;
    QStringList texts_;
};

// Takes the result by value and adds to it, so a failed report keeps the locale fields collected
// before the failure.
json failed(json result, const QString& error) {
    result["ok"] = false;
    result["error"] = error.toStdString();
    return result;
}

} // namespace

SpeechSelfCheck::SpeechSelfCheck(core::SpeechRecognizer& recognizer, core::Scheduler& mainThread,
                                 SystemVoice& voice)
    : recognizer_(recognizer), mainThread_(mainThread), voice_(voice) {}

json SpeechSelfCheck::run(const QString& sentence) {
    if (!recognizer_.isAvailable()) {
        return json{{"ok", false}, {"reason", unavailableReason.toStdString()}};
    }
    QStringList installed = core::SpeechPipeline::installedLocales(recognizer_);
    installed.sort();
    json installedLocales = json::array();
    for (const QString& identifier : installed) {
        installedLocales.push_back(identifier.toStdString());
    }
    json result{{"installedLocales", installedLocales},
                {"supportedLocales", core::SpeechPipeline::supportedLocales(recognizer_).size()}};

    const auto speech = speak(sentence);
    if (!speech) {
        return failed(std::move(result), speech.error());
    }
    return recognize(*speech, std::move(result));
}

core::Expected<core::SynthesizedSpeech, QString> SpeechSelfCheck::speak(const QString& sentence) const {
    std::optional<SystemVoice::Result> spoken;
    const core::RequestHandle rendering =
        voice_.render(sentence, [&spoken](SystemVoice::Result speech) { spoken = std::move(speech); });
    if (!MainLoopWait::until([&] { return spoken.has_value(); }, speakingLimit)) {
        return core::Unexpected{QStringLiteral("the system voice did not finish speaking")};
    }
    // Two layers are tested: the optional says that the voice answered, the value inside it
    // whether it succeeded. A sample rate of zero or less is refused here because recognize()
    // builds its audio format and piece length from it.
    if (!*spoken || spoken->value().sampleRate <= 0) {
        return core::Unexpected{voiceFailed};
    }
    return std::move(**spoken);
}

json SpeechSelfCheck::recognize(const core::SynthesizedSpeech& speech, json result) {
    // Shared with the update callback, so the collector lives as long as the callback does,
    // whichever thread lets go of it last.
    auto collector = std::make_shared<Collector>();
    core::SpeechPipeline pipeline(locale, 0, recognizer_, mainThread_);
    std::optional<core::Expected<void, core::SpeechStartError>> started;
    pipeline.start(
        [collector](const core::SpeechUpdate& update) {
            // Interim updates are passed over; their words would otherwise appear in the
            // transcript again with the final text.
            if (update.isFinal) {
                collector->add(update.text);
            }
        },
        {}, {}, [&](const core::Expected<void, core::SpeechStartError>& outcome) { started = outcome; });
    MainLoopWait::until([&] { return started.has_value(); }, startLimit);
    // An empty optional means the time ran out, while a filled one may still hold the recogniser's
    // own start error, which is handled next.
    if (!started) {
        return failed(std::move(result), QStringLiteral("the recogniser did not start"));
    }
    if (!*started) {
        return failed(std::move(result), started->error().description());
    }

    // System voices speak mono 16-bit samples.
    const core::AudioFormat format{static_cast<double>(speech.sampleRate), 1, core::SampleType::int16, true};
    const qsizetype frameBytes = 2;
    // A tenth of a second per piece: 2205 frames, or 4410 bytes, at 22050 Hz. The lower bound of 1
    // keeps the loop advancing at rates below 10.
    const auto framesPerPiece = qsizetype(std::max<qint64>(speech.sampleRate / 10, 1));
    const qsizetype totalFrames = speech.pcm.size() / frameBytes;
    for (qsizetype frame = 0; frame < totalFrames; frame += framesPerPiece) {
        auto buffer = core::AudioBuffer::create(format, framesPerPiece);
        if (!buffer) {
            break;
        }
        // The last piece may be shorter: 5000 frames in pieces of 2205 give 2205, 2205 and 590.
        // The frame length marks how much of the buffer is filled.
        const qsizetype frames = std::min(framesPerPiece, totalFrames - frame);
        buffer->setFrameLength(frames);
        std::memcpy(buffer->block(0).data(), speech.pcm.constData() + frame * frameBytes,
                    static_cast<std::size_t>(frames * frameBytes));
        pipeline.append(*buffer);
        // Ten milliseconds for each 100 of sound, so a sentence of 3 seconds takes about 0.3
        // seconds of pauses. The main loop runs meanwhile.
        MainLoopWait::pause(0.01);
    }

    bool finished = false;
    pipeline.finish([&] { finished = true; });
    // Running out of time is no failure in itself; the texts collected so far are judged.
    MainLoopWait::until([&] { return finished; }, finishLimit);

    const QString transcript = collector->joined();
    result["transcript"] = transcript.toStdString();
    // The expected phrase is in lower case, so the transcript is lowered too. As final texts are
    // joined by a space, a phrase split between two of them is still found.
    result["ok"] = transcript.toLower().contains(expectedPhrase);
    return result;
}

} // namespace velmo::app
