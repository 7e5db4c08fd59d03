/*
 * Keeps one effort per model in a map behind a mutex; stepDown neither reads nor changes that map,
 * so its result affects later lookups only once passed to record.
 */
#include "AI/ReasoningHintMemory.h"

using namespace Qt::StringLiterals;

namespace velmo::core {

ReasoningHintMemory& ReasoningHintMemory::shared() {
    static ReasoningHintMemory memory;
    return memory;
}

std::optional<QString> ReasoningHintMemory::effort(const QString& model,
                                                   const std::optional<QString>& preferred) const {
    if (!preferred) {
        return std::nullopt;
    }
    std::lock_guard guard(lock_);
    const auto entry = accepted_.find(model);
    // A stored nullopt is returned as it is, without falling back to `preferred`; only a missing
    // entry does that.
    return entry == accepted_.end() ? preferred : entry->second;
}

std::optional<QString> ReasoningHintMemory::stepDown(const QString& refused) {
    if (refused == u"none"_s) {
        return u"minimal"_s;
    }
    return std::nullopt;
}

void ReasoningHintMemory::record(const QString& model, const std::optional<QString>& effort) {
    std::lock_guard guard(lock_);
    accepted_[model] = effort;
}

} // namespace velmo::core
