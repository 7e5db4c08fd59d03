#pragma once

#include "Audio/AudioBuffer.h"

#include <vector>

namespace velmo::core {

// A running recogniser over one audio stream. It decodes on a thread of its own and reports
// through the callbacks it was started with.
//
// Threads: `feed` may be called from any thread (one at a time) and never blocks: buffers wait in
// an unbounded queue. `endInput` and destruction belong to the owner's thread. Destroying the
// session stops decoding at once, drops what is still queued, and returns only after the decoding
// thread is gone, so no callback runs afterwards.
class RecognitionSession {
public:
    virtual ~RecognitionSession() = default;

    // One buffer in the format the recogniser asked for.
    virtual void feed(AudioBuffer buffer) = 0;

    // No more input: decode what is queued, report the last results, then `onEnd`.
    virtual void endInput() = 0;

    // What the recogniser has learnt of the input's channel so far, as its cepstral mean
    // normalisation estimates it: for the next session of the same input to start from. Empty
    // when the recogniser keeps no such estimate. Any thread.
    virtual std::vector<float> cepstralMean() const = 0;
};

} // namespace velmo::core
