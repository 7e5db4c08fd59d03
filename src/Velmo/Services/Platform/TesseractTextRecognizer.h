#pragma once

#include "Services/RecognizedLine.h"

#include <QImage>
#include <atomic>
#include <vector>

namespace velmo::app {

// Finds the lines of text on an image with Tesseract (LSTM engine, English). Each thread that calls
// it gets its own engine, made on first use and kept until the thread ends, since an engine
// cannot be shared between threads and takes a fraction of a second to load.
class TesseractTextRecognizer {
public:
    TesseractTextRecognizer() = delete;

    // The lines with their confidence and box; empty when the engine cannot load or the image is
    // empty. A line of Tesseract's is split where its words lie far apart (columns that share a
    // baseline), so that each piece is a line of its own. Runs on the calling thread; setting
    // `cancelled` stops it early with what was found by then.
    static std::vector<RecognizedLine> lines(const QImage& image,
                                             const std::atomic<bool>* cancelled = nullptr);
};

} // namespace velmo::app
