#pragma once

#include <QString>
#include <QTemporaryDir>

// A sound server of the test's own, for tests that stop, pause or reconfigure it without
// disturbing the shared one. It ends by itself once the test process is gone.
class PrivateSoundServer {
public:
    PrivateSoundServer();
    ~PrivateSoundServer();

    bool start();
    bool stop();
    // SIGSTOP / SIGCONT: a server that accepts connections but never answers.
    bool pause();
    bool resume();

    QString address() const;
    QString pactl(const QStringList& arguments) const;

private:
    qint64 pid() const;

    QTemporaryDir dir_;
};
