#pragma once

#include <QByteArray>

namespace velmo::test {

// Whether the process with that id still runs. A zombie counts as ended: only its parent has yet
// to collect it.
bool isProcessRunning(const QByteArray& pid);

} // namespace velmo::test
