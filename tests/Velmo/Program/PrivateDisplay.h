#pragma once

#include <QProcess>
#include <QString>

namespace velmo::test {

// An X server of the test's own (Xvfb on a display it finds free), for a test that takes the
// server away from under a program.
class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // ":N", or empty when the server did not start.
    QString name() const { return name_; }
    // Ends the server at once, as a crash would; true once it is gone.
    bool kill();

private:
    void start();

    QProcess server_;
    QString name_;
};

} // namespace velmo::test
