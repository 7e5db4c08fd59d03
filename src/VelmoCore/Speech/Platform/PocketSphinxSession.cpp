#include "Speech/Platform/PocketSphinxSession.h"

#include <algorithm>
#include <cstdio>
#include <err.h>
#include <malloc.h>
#include <optional>
#include <pocketsphinx.h>
#include <type_traits>
#include <utility>

static_assert(std::is_same_v<mfcc_t, float>, "the library computes features in floating point");

namespace velmo::core {

namespace {

constexpr double partialInterval = 0.3;
constexpr double longestUtterance = 20;

// The decoder's log is a process-wide file that each `-logfn` swaps and closes, which is unsafe
// with two decoders at work; it is switched off once instead. Model loading shares other library
// state, so decoders are made one at a time.
std::mutex& loadingMutex() {
    static std::mutex mutex;
    return mutex;
}

void silenceLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

qint64 samples(double seconds) {
    return static_cast<qint64>(seconds * PocketSphinxSession::sampleRate);
}

double seconds(qint64 samples) {
    return static_cast<double>(samples) / PocketSphinxSession::sampleRate;
}

} // namespace

Expected<std::unique_ptr<PocketSphinxSession>, RecognizerError>
PocketSphinxSession::start(const PocketSphinxModelFiles& files, const QString& grammarFile,
                           RecognitionCallbacks callbacks, const std::vector<float>& cepstralMean) {
    const QByteArray acoustic = files.acousticModel.toLocal8Bit();
    const QByteArray dictionary = files.dictionary.toLocal8Bit();
    const bool useGrammar = !grammarFile.isEmpty();
    const QByteArray model = useGrammar ? grammarFile.toLocal8Bit() : files.languageModel.toLocal8Bit();

    std::lock_guard lock(loadingMutex());
    silenceLibraryLog();
    // With the general model, phonetic look-ahead and tighter limits on active models and words per
    // frame take about a third off the decoding time, at no loss seen on test speech; the decoder
    // must keep up with two live streams at once.
    cmd_ln_t* config = useGrammar
                           ? cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.constData(), "-dict",
                                         dictionary.constData(), "-jsgf", model.constData(), nullptr)
                           : cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.constData(), "-dict",
                                         dictionary.constData(), "-lm", model.constData(), "-pl_window", "10",
                                         "-maxhmmpf", "3000", "-maxwpf", "5", nullptr);
    if (!config) {
        return Unexpected{RecognizerError{QStringLiteral("The speech model settings were not accepted.")}};
    }
    ps_decoder_t* decoder = ps_init(config);
    if (!decoder) {
        cmd_ln_free_r(config);
        return Unexpected{RecognizerError{useGrammar
                                              ? QStringLiteral("The speech grammar could not be loaded.")
                                              : QStringLiteral("The speech model could not be loaded.")}};
    }
    const double frameRate = std::max<long>(1, cmd_ln_int_r(config, "-frate"));
    std::unique_ptr<PocketSphinxSession> session(new PocketSphinxSession(decoder, std::move(callbacks)));
    session->speechOnsetDelay_ =
        samples(static_cast<double>(cmd_ln_int_r(config, "-vad_startspeech")) / frameRate);
    session->speechEndDelay_ =
        samples(static_cast<double>(cmd_ln_int_r(config, "-vad_postspeech")) / frameRate);
    session->samplesPerFrame_ = std::max<qint64>(1, samples(1 / frameRate));
    cmd_ln_free_r(config);
    // The model's start value comes from its feat.params, which overrides any given on the
    // command line; the feature computation takes a start value of its own before the first audio.
    cmn_t* normalisation = ps_get_feat(decoder)->cmn_struct;
    if (normalisation && std::cmp_equal(cepstralMean.size(), normalisation->veclen)) {
        cmn_live_set(normalisation, cepstralMean.data());
    }
    session->keepCepstralMean();
    if (ps_start_utt(decoder) < 0) {
        return Unexpected{RecognizerError{QStringLiteral("The speech decoder could not start.")}};
    }
    session->thread_ = std::thread([raw = session.get()] { raw->run(); });
    return session;
}

PocketSphinxSession::PocketSphinxSession(ps_decoder_s* decoder, RecognitionCallbacks callbacks)
    : decoder_(decoder), callbacks_(std::move(callbacks)) {}

PocketSphinxSession::~PocketSphinxSession() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        accepting_ = false;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    // An utterance is always open between results; the library frees a search's lists only when
    // its utterance ends.
    ps_end_utt(decoder_);
    ps_free(decoder_);
    // A decoder is loaded, run and freed on different threads, so its memory lies in several of
    // the allocator's per-thread arenas, which keep freed pages for the process; hand them back.
    malloc_trim(0);
}

void PocketSphinxSession::feed(AudioBuffer buffer) {
    if (buffer.frameLength() == 0 || !buffer.int16Channel(0)) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (!accepting_) {
            return;
        }
        queuedSamples_ += buffer.frameLength();
        peakQueuedSamples_ = std::max(peakQueuedSamples_, queuedSamples_);
        queue_.push_back(std::move(buffer));
    }
    wake_.notify_one();
}

void PocketSphinxSession::endInput() {
    {
        std::lock_guard lock(mutex_);
        inputEnded_ = true;
        accepting_ = false;
    }
    wake_.notify_one();
}

std::vector<float> PocketSphinxSession::cepstralMean() const {
    std::lock_guard lock(mutex_);
    return cepstralMean_;
}

qint64 PocketSphinxSession::queuedSamples() const {
    std::lock_guard lock(mutex_);
    return queuedSamples_;
}

qint64 PocketSphinxSession::peakQueuedSamples() const {
    std::lock_guard lock(mutex_);
    return peakQueuedSamples_;
}

void PocketSphinxSession::run() {
    for (;;) {
        std::optional<AudioBuffer> buffer;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || inputEnded_ || !queue_.empty(); });
            if (stopping_) {
                return;
            }
            if (queue_.empty()) {
                break;
            }
            buffer = std::move(queue_.front());
            queue_.pop_front();
        }
        const bool ok = decode(*buffer);
        {
            std::lock_guard lock(mutex_);
            queuedSamples_ -= buffer->frameLength();
            if (!ok) {
                accepting_ = false;
                queue_.clear();
                queuedSamples_ = 0;
            }
            if (stopping_) {
                return;
            }
        }
        if (!ok) {
            callbacks_.onEnd(RecognizerError{QStringLiteral("The speech decoder failed.")});
            return;
        }
    }
    // The last step may be short; it is the same however the input was cut.
    if (!step_.empty() && !decodeStep()) {
        callbacks_.onEnd(RecognizerError{QStringLiteral("The speech decoder failed.")});
        return;
    }
    if (inUtterance_) {
        endUtterance(samplesDecoded_);
    }
    callbacks_.onEnd(std::nullopt);
}

bool PocketSphinxSession::decode(const AudioBuffer& buffer) {
    const qint16* data = buffer.int16Channel(0);
    const int stride = buffer.stride();
    for (qsizetype i = 0; i < buffer.frameLength(); ++i) {
        step_.push_back(data[i * stride]);
        if (std::cmp_less(step_.size(), stepSamples)) {
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return false;
            }
        }
        if (!decodeStep()) {
            return false;
        }
    }
    return true;
}

bool PocketSphinxSession::decodeStep() {
    const auto count = static_cast<qint64>(step_.size());
    const bool processed = ps_process_raw(decoder_, step_.data(), step_.size(), FALSE, FALSE) >= 0;
    step_.clear();
    if (!processed) {
        return false;
    }
    const qint64 stepStart = samplesDecoded_;
    samplesDecoded_ += count;
    const bool speech = ps_get_in_speech(decoder_) != 0;
    if (speech && !inUtterance_) {
        // The detector noticed the voice somewhere in this step, some frames after it began.
        inUtterance_ = true;
        utteranceStart_ = std::max(previousUtteranceEnd_, stepStart - speechOnsetDelay_);
        utteranceOrigin_ =
            std::max(previousUtteranceEnd_, samplesDecoded_ - ps_get_n_frames(decoder_) * samplesPerFrame_);
        lastPartialCheck_ = samplesDecoded_;
    } else if (!speech && inUtterance_) {
        endUtterance(std::max(utteranceStart_, samplesDecoded_ - speechEndDelay_));
    } else if (inUtterance_ && seconds(samplesDecoded_ - utteranceStart_) >= longestUtterance) {
        endUtterance(samplesDecoded_);
    } else if (inUtterance_ && seconds(samplesDecoded_ - lastPartialCheck_) >= partialInterval) {
        lastPartialCheck_ = samplesDecoded_;
        reportPartial();
    }
    return true;
}

void PocketSphinxSession::reportPartial() {
    const char* hypothesis = ps_get_hyp(decoder_, nullptr);
    const QString text = hypothesis ? QString::fromUtf8(hypothesis) : QString();
    if (text.isEmpty() || text == lastPartial_) {
        return;
    }
    lastPartial_ = text;
    callbacks_.onResult({text, false, seconds(utteranceStart_), seconds(samplesDecoded_)});
}

void PocketSphinxSession::endUtterance(qint64 endSample) {
    // Ending the utterance brings the normalisation's estimate up to date.
    ps_end_utt(decoder_);
    keepCepstralMean();
    const char* hypothesis = ps_get_hyp(decoder_, nullptr);
    const QString text = hypothesis ? QString::fromUtf8(hypothesis) : QString();
    // The words' frames place the speech inside the utterance more closely than the detector's
    // edges, which lag and take in noise at the start of a stream.
    qint64 start = utteranceStart_;
    qint64 end = endSample;
    std::optional<int> firstFrame;
    std::optional<std::pair<int, int>> wordFrames;
    for (ps_seg_t* segment = ps_seg_iter(decoder_); segment; segment = ps_seg_next(segment)) {
        int startFrame = 0;
        int endFrame = 0;
        ps_seg_frames(segment, &startFrame, &endFrame);
        firstFrame = firstFrame.value_or(startFrame);
        const char* word = ps_seg_word(segment);
        const bool filler = !word || word[0] == '<' || word[0] == '[' || word[0] == '+';
        if (!filler) {
            wordFrames = {wordFrames ? wordFrames->first : startFrame, endFrame + 1};
        }
    }
    if (firstFrame && wordFrames) {
        start = std::max(previousUtteranceEnd_,
                         utteranceOrigin_ + (wordFrames->first - *firstFrame) * samplesPerFrame_);
        end = std::clamp(utteranceOrigin_ + (wordFrames->second - *firstFrame) * samplesPerFrame_, start,
                         endSample);
    }
    callbacks_.onResult({text, true, seconds(start), seconds(std::max(start, end))});
    inUtterance_ = false;
    lastPartial_.clear();
    previousUtteranceEnd_ = endSample;
    ps_start_utt(decoder_);
}

void PocketSphinxSession::keepCepstralMean() {
    const cmn_t* normalisation = ps_get_feat(decoder_)->cmn_struct;
    std::vector<float> mean;
    if (normalisation) {
        mean.assign(normalisation->cmn_mean, normalisation->cmn_mean + normalisation->veclen);
    }
    std::lock_guard lock(mutex_);
    cepstralMean_ = std::move(mean);
}

} // namespace velmo::core
