#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace velmo::app {

// One process per user: the first one listens on a socket in the runtime folder; a later launch
// asks it to show its main window and then leaves. A lock file beside the socket makes the check
// and the listening one step, so two launches at once cannot both become the first.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role { first, other, failed };

    // `folder`: the per-user runtime folder.
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The runtime folder of this user ($XDG_RUNTIME_DIR, else a private folder in /tmp).
    static QString defaultFolder();

    // first: this process now owns the socket and calls `onShow` for every later launch.
    // other: the first process was asked to show its window. failed: neither (no folder, no
    // answer within `timeoutMs`).
    Role claim(std::function<void()> onShow, int timeoutMs = 5000);
    QString socketPath() const;

private:
    bool askFirst(int timeoutMs) const;

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    std::function<void()> onShow_;
};

} // namespace velmo::app
