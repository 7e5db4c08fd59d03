#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace velmo::app {

// SIGTERM and SIGINT, delivered on the main thread: the handler only writes a byte to a pipe,
// and a notifier on the pipe's other end emits `received`. One per process.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    void received();

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace velmo::app
