#include "PrivateDisplay.h"

#include <QElapsedTimer>

namespace velmo::test {

namespace {

bool answers(const QString& display) {
    QProcess query;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    query.setProcessEnvironment(environment);
    query.start(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")});
    return query.waitForFinished() && query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0;
}

} // namespace

PrivateDisplay::PrivateDisplay() {
    // A server may go before it answers (another took its display in between): start another.
    for (int attempt = 0; attempt < 3 && name_.isEmpty(); ++attempt) {
        if (server_.state() != QProcess::NotRunning) {
            server_.kill();
            server_.waitForFinished();
        }
        start();
    }
}

void PrivateDisplay::start() {
    // The server writes the number of the display it took to its output.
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
    if (!output.contains('\n') || !isNumber)
        return;
    // The number comes before the server answers its first client.
    const QString display = QStringLiteral(":%1").arg(number);
    while (elapsed.elapsed() < 15000 && server_.state() != QProcess::NotRunning) {
        if (answers(display)) {
            name_ = display;
            return;
        }
        server_.waitForFinished(50);
    }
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
