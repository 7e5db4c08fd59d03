// The text recognition module the program loads on first use (see TextRecognizerModule).
#include "Platform/TextRecognizerModule.h"
#include "Services/Platform/TesseractTextRecognizer.h"

extern "C" __attribute__((visibility("default"))) void
talkzaffo_recognized_lines(const QImage& image, const std::atomic<bool>* cancelled,
                           std::vector<velmo::app::RecognizedLine>& lines) {
    static_assert(
        std::is_same_v<decltype(&talkzaffo_recognized_lines), velmo::app::TextRecognizerModule::Entry>);
    lines = velmo::app::TesseractTextRecognizer::lines(image, cancelled);
}
