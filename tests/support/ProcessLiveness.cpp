/*
 * Reads a process's state from Linux's /proc.
 */
#include "support/ProcessLiveness.h"

#include <QFile>
#include <QString>

namespace velmo::test {

bool isProcessRunning(const QByteArray& pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray text = stat.readAll();
    // The state follows the last ')', because the command name may contain brackets itself.
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

} // namespace velmo::test
