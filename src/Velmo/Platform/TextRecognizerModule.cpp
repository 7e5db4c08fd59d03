#include "Platform/TextRecognizerModule.h"

#include <Runtime/ModuleEntry.h>

namespace velmo::app {

std::vector<RecognizedLine> TextRecognizerModule::lines(const QImage& image,
                                                        const std::atomic<bool>* cancelled) {
    // Every thread that recognised keeps an engine in the module.
    static const auto entry = reinterpret_cast<Entry>(core::moduleEntry("libtalkzaffo-ocr.so", entryName));
    std::vector<RecognizedLine> found;
    if (entry)
        entry(image, cancelled, found);
    return found;
}

} // namespace velmo::app
