#pragma once

#include <QString>
#include <map>
#include <mutex>
#include <optional>

namespace velmo::core {

// Which reasoning effort each model identifier was last found to accept, for the whole process
// (never saved). An entry holds the effort to send, or no effort when the reasoning member must be
// left out; a model without an entry gets the effort its configuration prefers. Entries are only
// added or overwritten. Safe from any thread.
class ReasoningHintMemory {
public:
    ReasoningHintMemory() = default;
    ReasoningHintMemory(const ReasoningHintMemory&) = delete;
    ReasoningHintMemory& operator=(const ReasoningHintMemory&) = delete;

    static ReasoningHintMemory& shared();

    // The effort to send for `model`. Without a preferred effort nothing is sent and the memory is
    // not consulted.
    std::optional<QString> effort(const QString& model, const std::optional<QString>& preferred) const;

    // The effort that comes after `refused`: "none" steps to "minimal", anything else to no effort.
    static std::optional<QString> stepDown(const QString& refused);

    void record(const QString& model, const std::optional<QString>& effort);

private:
    mutable std::mutex lock_;
    std::map<QString, std::optional<QString>> accepted_;
};

} // namespace velmo::core
