#pragma once

#include "Runtime/Expected.h"
#include "Speech/Platform/PocketSphinxModelFiles.h"
#include "Speech/RecognitionCallbacks.h"
#include "Speech/RecognitionSession.h"

#include <QString>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct ps_decoder_s;

namespace velmo::core {

// One PocketSphinx decoder over one 16 kHz mono 16-bit stream, decoding on a thread of its own.
//
// The decoder gets the audio in steps of 10 ms whatever the sizes of the buffers fed, carrying
// the rest of a buffer over to the next one: it checks for the end of speech once per step, so
// the same audio gives the same results and times however it was cut into buffers.
//
// Utterances are cut by the decoder's voice-activity detection: while one runs, its partial
// hypothesis is reported as a volatile result when it changed, at most every 0.3 s of audio; when
// the voice stops, and after 20 s of uninterrupted speech, the utterance ends with a final result
// (its text may be empty). Result times count the samples fed, so they follow the stream's own
// clock: the decoder's frame numbers skip the silence between utterances, so they only place
// words inside their utterance, whose first frame is located by the samples fed when it began.
//
// Threads: `feed` from the capture side only copies into the queue; everything else of the
// decoder runs on the decoding thread. Callbacks run there too, never under the queue's lock.
class PocketSphinxSession final : public RecognitionSession {
public:
    // Loads the model (up to a second: call off the main thread) and starts the decoding thread.
    // With a grammar file (JSGF), the decoder recognises only its sentences instead of using the
    // general language model. The cepstral mean normalisation starts from `cepstralMean` when it
    // has the model's length, else from the model's own start value.
    static Expected<std::unique_ptr<PocketSphinxSession>, RecognizerError>
    start(const PocketSphinxModelFiles& files, const QString& grammarFile, RecognitionCallbacks callbacks,
          const std::vector<float>& cepstralMean);

    ~PocketSphinxSession() override;

    void feed(AudioBuffer buffer) override;
    void endInput() override;
    // The normalisation's estimate as the last utterance ended (before any: the start value).
    std::vector<float> cepstralMean() const override;

    static constexpr double sampleRate = 16000;
    // 10 ms.
    static constexpr qsizetype stepSamples = 160;

    // Samples waiting for the decoder now, and the most that ever waited.
    qint64 queuedSamples() const;
    qint64 peakQueuedSamples() const;

private:
    PocketSphinxSession(ps_decoder_s* decoder, RecognitionCallbacks callbacks);

    void run();
    // False when the session is being destroyed or decoding failed.
    bool decode(const AudioBuffer& buffer);
    bool decodeStep();
    void reportPartial();
    void endUtterance(qint64 endSample);
    void keepCepstralMean();

    ps_decoder_s* decoder_;
    RecognitionCallbacks callbacks_;

    // The voice-activity detector's delays, in samples: how long speech runs before it is noticed,
    // and how long silence runs before its end is.
    qint64 speechOnsetDelay_ = 0;
    qint64 speechEndDelay_ = 0;
    qint64 samplesPerFrame_ = 160;

    // Decoding thread only.
    // The samples of the step not yet complete.
    std::vector<qint16> step_;
    qint64 samplesDecoded_ = 0;
    bool inUtterance_ = false;
    qint64 utteranceStart_ = 0;
    // Where the decoder's first frame of the utterance lies in the stream.
    qint64 utteranceOrigin_ = 0;
    qint64 previousUtteranceEnd_ = 0;
    qint64 lastPartialCheck_ = 0;
    QString lastPartial_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<AudioBuffer> queue_;
    qint64 queuedSamples_ = 0;
    qint64 peakQueuedSamples_ = 0;
    bool inputEnded_ = false;
    bool accepting_ = true;
    bool stopping_ = false;
    std::vector<float> cepstralMean_;

    std::thread thread_;
};

} // namespace velmo::core
