#pragma once

#include <QString>

namespace velmo::core {

// Where a practice session stands, as the practice bar shows it.
enum class PracticeState { thinking, speaking, listening, waitingForScreen, coding, finished };

QString title(PracticeState state);

} // namespace velmo::core
