#include "Platform/TextRecognizerModule.h"

#include <QtGlobal>
#include <dlfcn.h>

namespace velmo::app {

namespace {

TextRecognizerModule::Entry loadedEntry() {
    // Kept loaded for the rest of the run: every thread that recognised keeps an engine in it.
    void* module = dlopen("libtalkzaffo-ocr.so", RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        qWarning("text recognition is unavailable: %s", dlerror());
        return nullptr;
    }
    auto* entry =
        reinterpret_cast<TextRecognizerModule::Entry>(dlsym(module, TextRecognizerModule::entryName));
    if (!entry)
        qWarning("text recognition is unavailable: %s", dlerror());
    return entry;
}

} // namespace

std::vector<RecognizedLine> TextRecognizerModule::lines(const QImage& image,
                                                        const std::atomic<bool>* cancelled) {
    static const Entry entry = loadedEntry();
    std::vector<RecognizedLine> found;
    if (entry)
        entry(image, cancelled, found);
    return found;
}

} // namespace velmo::app
