#pragma once

#include <QString>
#include <optional>

namespace velmo::core {

// Whether an engine can take a request now, and if not, why (a complete sentence shown to the user
// unchanged).
class EngineAvailability {
public:
    static EngineAvailability ready();
    static EngineAvailability unavailable(QString reason);

    bool isReady() const { return !reason_.has_value(); }
    // The sentence saying why the engine cannot answer; empty when it is ready.
    QString reason() const { return reason_.value_or(QString()); }

    bool operator==(const EngineAvailability&) const = default;

private:
    std::optional<QString> reason_;
};

} // namespace velmo::core
