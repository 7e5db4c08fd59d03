#include "Live/LiveSession.h"

namespace velmo::core {

void LiveSession::schedulePracticeAdvance() {}

void LiveSession::scheduleClarification() {}

} // namespace velmo::core
