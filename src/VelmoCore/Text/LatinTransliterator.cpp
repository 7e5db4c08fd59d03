/*
 * Runs text through two ICU transforms, one to Latin script and one that strips combining marks. A
 * function-local static holds one prototype for each transform, and each calling thread clones it
 * on first use and keeps the clone. Later calls on that thread therefore take no lock.
 */
#include "Text/LatinTransliterator.h"

#include "Text/IcuString.h"

#include <memory>
#include <mutex>
#include <unicode/translit.h>

namespace velmo::core::text {

namespace {

// ICU transliterators are not safe for concurrent use; each thread gets its own clone of the
// process-wide instance, which is expensive to build only once.
class SharedTransform {
public:
    explicit SharedTransform(const char* id) {
        UErrorCode status = U_ZERO_ERROR;
        prototype_.reset(
            icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
        // A failed build leaves the prototype empty, so clones are null and apply() gives nothing.
        if (U_FAILURE(status)) {
            prototype_.reset();
        }
    }

    std::unique_ptr<icu::Transliterator> clone() const {
        // Cloning reads the shared prototype, so threads making their first call take turns.
        std::lock_guard lock(mutex_);
        return prototype_ ? std::unique_ptr<icu::Transliterator>(prototype_->clone()) : nullptr;
    }

private:
    mutable std::mutex mutex_;
    std::unique_ptr<icu::Transliterator> prototype_;
};

std::optional<QString> apply(const icu::Transliterator* transform, QStringView text) {
    if (!transform) {
        return std::nullopt;
    }
    // transliterate() edits its argument in place, which needs an owned copy and not an alias.
    icu::UnicodeString value = icuCopy(text);
    transform->transliterate(value);
    return toQString(value);
}

const SharedTransform& toLatinTransform() {
    static const SharedTransform transform("Any-Latin");
    return transform;
}

const SharedTransform& stripDiacriticsTransform() {
    // For example, U+00E9 decomposes to "e" and U+0301, the mark is removed, and "e" remains.
    static const SharedTransform transform("NFD; [:Mn:] Remove; NFC");
    return transform;
}

} // namespace

const LatinTransliterator& LatinTransliterator::shared() {
    static const LatinTransliterator instance;
    return instance;
}

std::optional<QString> LatinTransliterator::toLatin(QStringView text) const {
    thread_local const std::unique_ptr<icu::Transliterator> transform = toLatinTransform().clone();
    return apply(transform.get(), text);
}

std::optional<QString> LatinTransliterator::withoutDiacritics(QStringView text) const {
    thread_local const std::unique_ptr<icu::Transliterator> transform = stripDiacriticsTransform().clone();
    return apply(transform.get(), text);
}

} // namespace velmo::core::text
