/*
 * Both accessors copy the optional under one mutex, so no reader meets a half-written value.
 */
#include "Model/DisplayBox.h"

namespace velmo::app {

std::optional<quint32> DisplayBox::value() const {
    std::lock_guard guard(lock_);
    return value_;
}

void DisplayBox::setValue(std::optional<quint32> value) {
    std::lock_guard guard(lock_);
    value_ = value;
}

} // namespace velmo::app
