/*
 * Lets whichever error the variant holds describe itself.
 */
#include "Storage/DatabaseOpenError.h"

namespace velmo::core {

QString DatabaseOpenError::description() const {
    return std::visit([](const auto& error) { return error.description(); }, reason);
}

} // namespace velmo::core
