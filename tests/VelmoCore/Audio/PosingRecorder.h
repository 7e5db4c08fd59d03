#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace velmo::test {

// Another process (parec) recording from `source`, posing as an application through the
// properties it gives its stream. `server` empty: the server of the environment.
class PosingRecorder {
public:
    PosingRecorder(const QString& server, const QString& source, const QStringList& properties);
    ~PosingRecorder();
    PosingRecorder(const PosingRecorder&) = delete;
    PosingRecorder& operator=(const PosingRecorder&) = delete;

    void stop();
    qint64 pid() const { return process_.processId(); }

private:
    QProcess process_;
};

} // namespace velmo::test
