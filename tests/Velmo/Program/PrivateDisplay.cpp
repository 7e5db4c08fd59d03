#include "PrivateDisplay.h"

#include <QElapsedTimer>

namespace velmo::test {

PrivateDisplay::PrivateDisplay() {
    // The server writes the number of the display it took to its output once it accepts clients.
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp")});
    QByteArray output;
    QElapsedTimer elapsed;
    elapsed.start();
    while (!output.contains('\n') && elapsed.elapsed() < 15000 && server_.state() != QProcess::NotRunning) {
        server_.waitForReadyRead(100);
        output += server_.readAllStandardOutput();
    }
    bool isNumber = false;
    const int number = output.trimmed().toInt(&isNumber);
    if (output.contains('\n') && isNumber)
        name_ = QStringLiteral(":%1").arg(number);
}

PrivateDisplay::~PrivateDisplay() {
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        server_.waitForFinished();
    }
}

bool PrivateDisplay::kill() {
    server_.kill();
    return server_.waitForFinished();
}

} // namespace velmo::test
