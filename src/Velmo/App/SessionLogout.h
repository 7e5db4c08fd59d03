#pragma once

#include <QObject>

class QGuiApplication;

namespace velmo::app {

// The desktop session manager's two requests. A checkpoint (commit data) only asks us to save
// what we hold; it may come at any time and the session goes on. The quit that a real logout
// sends afterwards is taken from the event loop and handed on, so that a live session is ended
// and stored before the program leaves.
class SessionLogout : public QObject {
    Q_OBJECT

public:
    explicit SessionLogout(QGuiApplication& application, QObject* parent = nullptr);

signals:
    void saveRequested();
    void quitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGuiApplication& application_;
};

} // namespace velmo::app
