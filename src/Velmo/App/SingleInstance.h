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
// and the listening one step, so two launches at once cannot both become the first. A lock that
// a process of another computer holds (a home folder shared over the network) is never taken as
// stale: the claim fails at once and says whose it is.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role { first, other, failed };

    // `folder`: the per-user runtime folder.
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The runtime folder of this user: the first of $XDG_RUNTIME_DIR, <temp>/runtime-<user> and
    // <cache home>/TalkZaffo/runtime that is private (below); empty when none is.
    static QString defaultFolder();
    // The first of `candidates` that is, or is made, a private folder: a real folder (no link)
    // owned by this user with mode 0700. One that another user made first, or opened to others,
    // is passed over. Empty when none is.
    static QString firstPrivateFolder(const QStringList& candidates);

    // first: this process now owns the socket and calls `onShow` for every later launch.
    // other: the first process was asked to show its window. failed: neither (no folder, no
    // answer within `timeoutMs`).
    Role claim(std::function<void()> onShow, int timeoutMs = 5000);
    QString socketPath() const;
    // After a failed claim, why in words when a lock of another computer was the cause: which
    // computer holds it and which file to remove once the program no longer runs there.
    QString failureReason() const;

private:
    bool askFirst(int timeoutMs) const;

    QString folder_;
    QString failureReason_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    std::function<void()> onShow_;
};

} // namespace velmo::app
