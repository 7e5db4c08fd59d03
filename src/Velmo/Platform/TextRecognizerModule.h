#pragma once

#include "Services/RecognizedLine.h"

#include <QImage>
#include <atomic>
#include <vector>

namespace velmo::app {

// TesseractTextRecognizer in the module libtalkzaffo-ocr.so, loaded on the first recognition, so
// that the program does not load Tesseract and the image libraries it needs at every start. The
// module is found through the program's run path.
class TextRecognizerModule {
public:
    TextRecognizerModule() = delete;

    // As TesseractTextRecognizer::lines(); empty when the module cannot be loaded.
    static std::vector<RecognizedLine> lines(const QImage& image,
                                             const std::atomic<bool>* cancelled = nullptr);

    // The function the module exports under `entryName`.
    using Entry = void (*)(const QImage& image, const std::atomic<bool>* cancelled,
                           std::vector<RecognizedLine>& lines);
    static constexpr const char* entryName = "talkzaffo_recognized_lines";
};

} // namespace velmo::app
