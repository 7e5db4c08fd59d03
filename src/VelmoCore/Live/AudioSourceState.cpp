/*
 * Hands out the stored message only in the failed state, even when empty.
 */
#include "Live/AudioSourceState.h"

namespace velmo::core {

std::optional<QString> AudioSourceState::errorText() const {
    if (kind_ != Kind::failed) {
        return std::nullopt;
    }
    return message_;
}

} // namespace velmo::core
