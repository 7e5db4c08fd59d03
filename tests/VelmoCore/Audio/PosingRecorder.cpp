/*
 * Runs parec as a child process, so that the server sees a recorder with another process ID and
 * the properties the test chose.
 */
#include "PosingRecorder.h"

#include <QProcessEnvironment>

namespace velmo::test {

PosingRecorder::PosingRecorder(const QString& server, const QString& source, const QStringList& properties) {
    QStringList arguments{QStringLiteral("-d"), source, QStringLiteral("--latency-msec=20")};
    for (const QString& property : properties) {
        // Each entry is a whole key=value pair, such as application.name=Example.
        arguments << QStringLiteral("--property=") + property;
    }
    if (!server.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), server);
        process_.setProcessEnvironment(environment);
    }
    // The recorded audio is thrown away; otherwise it would pile up in the QProcess buffer.
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(QStringLiteral("parec"), arguments);
    process_.waitForStarted(5000);
}

PosingRecorder::~PosingRecorder() {
    stop();
}

// May be called before the destructor calls it again: killing a process that has ended does
// nothing.
void PosingRecorder::stop() {
    process_.kill();
    process_.waitForFinished(5000);
}

} // namespace velmo::test
