#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo::app {

// Starts whichever sound settings program the desktop has installed.
class SoundSettingsOpener {
public:
    struct Program {
        QString executable;
        QStringList arguments;
    };

    // Tried in this order: pavucontrol first, as it works on every desktop.
    static const QList<Program>& knownPrograms();
    static QString nothingInstalledMessage();

    // Programs are looked up in `searchPaths`, or in PATH when it is empty.
    explicit SoundSettingsOpener(QStringList searchPaths = {});

    // Nothing when a program was started; otherwise nothingInstalledMessage().
    std::optional<QString> open() const;

private:
    QStringList searchPaths_;
};

} // namespace velmo::app
