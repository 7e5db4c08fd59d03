/*
 * Builds both states around one optional reason: ready leaves it unset, unavailable fills it, even
 * with empty text.
 */
#include "AI/EngineAvailability.h"

namespace velmo::core {

EngineAvailability EngineAvailability::ready() {
    return EngineAvailability();
}

EngineAvailability EngineAvailability::unavailable(QString reason) {
    EngineAvailability availability;
    availability.reason_ = std::move(reason);
    return availability;
}

} // namespace velmo::core
