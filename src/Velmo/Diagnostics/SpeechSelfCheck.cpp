#include "Diagnostics/SpeechSelfCheck.h"

#include "Diagnostics/MainLoopWait.h"
#include "Services/WavSound.h"

#include <QFile>
#include <QProcess>
#include <Speech/SpeechPipeline.h>
#include <algorithm>
#include <cstring>
#include <mutex>

namespace velmo::app {

namespace {

using nlohmann::json;

// How long the speech program may take to write a sentence.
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

json failed(json result, const QString& error) {
    result["ok"] = false;
    result["error"] = error.toStdString();
    return result;
}

} // namespace

SpeechSelfCheck::SpeechSelfCheck(core::SpeechRecognizer& recognizer, core::Scheduler& mainThread,
                                 QString speechTool)
    : recognizer_(recognizer), mainThread_(mainThread), speechTool_(std::move(speechTool)) {}

json SpeechSelfCheck::run(const QString& wavPath, const QString& sentence) {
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

    if (const auto error = speak(wavPath, sentence)) {
        result = failed(std::move(result), *error);
    } else {
        result = recognize(wavPath, std::move(result));
    }
    QFile::remove(wavPath);
    return result;
}

std::optional<QString> SpeechSelfCheck::speak(const QString& wavPath, const QString& sentence) const {
    QProcess speaker;
    speaker.setProgram(speechTool_);
    speaker.setArguments({QStringLiteral("-w"), wavPath, sentence});
    speaker.setStandardOutputFile(QProcess::nullDevice());
    speaker.setStandardErrorFile(QProcess::nullDevice());
    speaker.start();
    if (!speaker.waitForStarted()) {
        return QStringLiteral("could not start %1: %2").arg(speechTool_, speaker.errorString());
    }
    if (!MainLoopWait::until([&] { return speaker.state() == QProcess::NotRunning; }, speakingLimit)) {
        speaker.kill();
        speaker.waitForFinished();
        return QStringLiteral("%1 did not finish speaking").arg(speechTool_);
    }
    return std::nullopt;
}

json SpeechSelfCheck::recognize(const QString& wavPath, json result) {
    const auto sound = WavSound::read(wavPath);
    if (!sound || sound->sampleRate <= 0 || sound->channelCount <= 0) {
        return failed(std::move(result),
                      QStringLiteral("could not read the spoken sentence from ") + wavPath);
    }

    auto collector = std::make_shared<Collector>();
    core::SpeechPipeline pipeline(locale, 0, recognizer_, mainThread_);
    std::optional<core::Expected<void, core::SpeechStartError>> started;
    pipeline.start(
        [collector](const core::SpeechUpdate& update) {
            if (update.isFinal) {
                collector->add(update.text);
            }
        },
        {}, {}, [&](const core::Expected<void, core::SpeechStartError>& outcome) { started = outcome; });
    MainLoopWait::until([&] { return started.has_value(); }, startLimit);
    if (!started) {
        return failed(std::move(result), QStringLiteral("the recogniser did not start"));
    }
    if (!*started) {
        return failed(std::move(result), started->error().description());
    }

    const core::AudioFormat format{static_cast<double>(sound->sampleRate), sound->channelCount,
                                   core::SampleType::int16, true};
    const qsizetype frameBytes = qsizetype(sound->channelCount) * 2;
    const qsizetype framesPerPiece = sound->sampleRate / 10;
    const qsizetype totalFrames = sound->pcm.size() / frameBytes;
    for (qsizetype frame = 0; frame < totalFrames; frame += framesPerPiece) {
        auto buffer = core::AudioBuffer::create(format, framesPerPiece);
        if (!buffer) {
            break;
        }
        const qsizetype frames = std::min(framesPerPiece, totalFrames - frame);
        buffer->setFrameLength(frames);
        std::memcpy(buffer->block(0).data(), sound->pcm.constData() + frame * frameBytes,
                    static_cast<std::size_t>(frames * frameBytes));
        pipeline.append(*buffer);
        MainLoopWait::pause(0.01);
    }

    bool finished = false;
    pipeline.finish([&] { finished = true; });
    MainLoopWait::until([&] { return finished; }, finishLimit);

    const QString transcript = collector->joined();
    result["transcript"] = transcript.toStdString();
    result["ok"] = transcript.toLower().contains(expectedPhrase);
    return result;
}

} // namespace velmo::app
